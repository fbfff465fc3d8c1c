#' Summarise one or several studies
#'
#' Per distance class, over the simulations of a study: the mean and spread
#' of I and z and how often the class was significant, by the normal and, when
#' the results hold them, the permutation p-values, uncorrected and after
#' Holm's correction across the classes of each correlogram. Several studies
#' (for example traits of several models on one tree) are summarised side by
#' side.
#'
#' @param result A result of [vardelm_analyse()] (or [vardelm_read_results()]),
#'   or a named list of them, one per study.
#' @param alpha The significance level.
#' @param ... Further studies, named, as `result`.
#' @return An object of class `"vardelm_summary"`: a list with `table`, a
#'   data frame with a row per study and class (and a row `"all"` per study
#'   for whole correlograms), and per study the summary's text and picture.
#' @examples
#' data(bird.families, package = "ape")
#' bm <- vardelm_simulate(bird.families, "bm", nsim = 20, seed = 1)
#' none <- vardelm_simulate(bird.families, "none", nsim = 20, seed = 1)
#' s <- vardelm_summary(list(
#'   BM = vardelm_analyse(bird.families, bm, equal_pairs = 5, progress = FALSE),
#'   null = vardelm_analyse(bird.families, none, equal_pairs = 5, progress = FALSE)))
#' s
#' plot(s)
#' @export
vardelm_summary <- function(result, alpha = 0.05, ...) {
  studies <- if (inherits(result, "data.frame")) list(result) else result
  more <- list(...)
  if (length(more)) studies <- c(studies, more)
  if (!is.list(studies) || !length(studies)) stop("result must be a result of vardelm_analyse() or a list of them",
                                                  call. = FALSE)
  names <- names(studies)
  if (is.null(names)) names <- if (length(studies) == 1) "study" else paste0("study", seq_along(studies))
  names[!nzchar(names)] <- paste0("study", which(!nzchar(names)))
  if (anyDuplicated(names)) stop("the studies need names of their own", call. = FALSE)
  if (!is.numeric(alpha) || length(alpha) != 1) stop("alpha must be a single number", call. = FALSE)
  parts <- lapply(seq_along(studies), function(k) {
    study <- studies[[k]]
    if (!inherits(study, "data.frame") || !all(c("simulation", "class", "I") %in% names(study)))
      stop("study ", names[k], " is not a result of vardelm_analyse()", call. = FALSE)
    library_call(.vardelm_summary(as.list(study), as.numeric(alpha)))
  })
  tables <- lapply(seq_along(parts), function(k) {
    table <- as.data.frame(parts[[k]]$table, stringsAsFactors = FALSE, optional = TRUE)
    cbind(study = names[k], table, stringsAsFactors = FALSE)
  })
  if (length(tables) > 1) {
    bounds <- lapply(tables, function(t) t[t$class != "all", c("lower", "upper")])
    for (k in seq_along(bounds)[-1])
      if (!isTRUE(all.equal(bounds[[k]], bounds[[1]], check.attributes = FALSE)))
        stop("studies ", names[1], " and ", names[k], " have different class bounds", call. = FALSE)
  }
  structure(list(table = do.call(rbind, tables), alpha = alpha,
                 text = stats::setNames(vapply(parts, `[[`, "", "text"), names),
                 svg = stats::setNames(vapply(parts, `[[`, "", "svg"), names)),
            class = "vardelm_summary")
}

#' @export
print.vardelm_summary <- function(x, ...) {
  for (name in names(x$text)) {
    if (length(x$text) > 1) cat("Study ", name, "\n", sep = "")
    cat(x$text[[name]])
    if (length(x$text) > 1) cat("\n")
  }
  invisible(x)
}

#' @export
summary.vardelm_result <- function(object, alpha = 0.05, ...) vardelm_summary(object, alpha = alpha)

#' @export
print.vardelm_result <- function(x, n = 10, ...) {
  simulations <- length(unique(x$simulation))
  classes <- length(unique(x$class))
  cat("Moran's I of ", simulations, if (simulations == 1) " simulation" else " simulations", " in ", classes,
      if (classes == 1) " distance class" else " distance classes", "\n", sep = "")
  print(utils::head(as.data.frame(unclass(x), stringsAsFactors = FALSE, optional = TRUE), n), ...)
  if (nrow(x) > n) cat("... and ", nrow(x) - n, " more rows\n", sep = "")
  invisible(x)
}

#' Draw the correlogram of one or several studies
#'
#' The mean Moran's I of every class over the simulations, a line per study,
#' with the expected value under no autocorrelation; the classes placed at
#' the mean distance of their pairs where it is known, else at their bounds'
#' middle; a point filled where at least half of the simulations were
#' significant.
#'
#' @param x A summary of [vardelm_summary()].
#' @param svg A file to write the summary's picture to, as `vardelm summary
#'   --svg` draws it (for a single study), instead of drawing with base graphics.
#' @param col The colours of the studies (by default a palette that readers
#'   with a colour vision deficiency tell apart).
#' @param ... Further arguments for [graphics::plot()].
#' @return `x`, invisibly.
#' @examples
#' data(bird.orders, package = "ape")
#' traits <- vardelm_simulate(bird.orders, "bm", nsim = 10, seed = 3)
#' plot(vardelm_summary(vardelm_analyse(bird.orders, traits, equal_pairs = 4, progress = FALSE)))
#' @export
plot.vardelm_summary <- function(x, svg = NULL, col = NULL, ...) {
  if (!is.null(svg)) {
    if (length(x$svg) != 1) stop("svg draws a single study; give the summary of one", call. = FALSE)
    writeLines(x$svg[[1]], svg, sep = "")
    return(invisible(x))
  }
  table <- x$table[x$table$class != "all", , drop = FALSE]
  table$class <- as.integer(table$class)
  studies <- unique(table$study)
  if (is.null(col)) col <- c("#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00", "#56B4E9", "#000000")
  col <- rep_len(col, length(studies))
  where <- if ("mean_distance" %in% names(table)) table$mean_distance else (table$lower + table$upper) / 2
  if (all(is.na(where))) where <- table$class
  share <- if ("permutation_share_significant" %in% names(table) && !all(is.na(table$permutation_share_significant)))
    table$permutation_share_significant else table$share_significant
  arguments <- list(...)
  defaults <- list(x = range(where, na.rm = TRUE), y = range(c(table$I_mean, table$expected_I), na.rm = TRUE),
                   type = "n", xlab = "Distance", ylab = "Moran's I")
  do.call(graphics::plot, utils::modifyList(defaults, arguments))
  graphics::abline(h = unique(stats::na.omit(table$expected_I)), lty = 2, col = "grey40")
  for (k in seq_along(studies)) {
    rows <- table$study == studies[k]
    graphics::lines(where[rows], table$I_mean[rows], col = col[k])
    graphics::points(where[rows], table$I_mean[rows], col = col[k],
                     pch = ifelse(!is.na(share[rows]) & share[rows] >= 0.5, 19, 1))
  }
  if (length(studies) > 1) graphics::legend("topright", legend = studies, col = col, lty = 1, pch = 19, bty = "n")
  invisible(x)
}
