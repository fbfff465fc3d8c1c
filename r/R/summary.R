#' Summarise one or several studies
#'
#' Per distance class, over the simulations of a study: the mean and spread
#' of I and z, and how often the class was significant by the chosen test,
#' with the Wilson 95 % interval of that share, so that a study without signal
#' reads as the type-I error rate and a study with signal as the power.
#' Several studies (for example traits of several models on one tree) are
#' summarised side by side; they must share their classes.
#'
#' @param result A result of [vardelm_analyse()] (or [vardelm_read_results()]),
#'   or a named list of them, one per study.
#' @param ... Further studies, named, as `result`.
#' @param alpha The significance level.
#' @param p The p-values behind the shares: `"permutation"`, `"normal"`, or
#'   by default the permutation ones where every study holds them.
#' @param adjust The adjustment across the classes of each correlogram:
#'   `"none"`, `"holm"` or `"bonferroni"`.
#' @return An object of class `"vardelm_summary"`: a list with `table`, a
#'   data frame with a row per study and class (and a row `"all"` per study
#'   for whole correlograms), with the columns of `vardelm summary --out`;
#'   `text`, the summary as `vardelm summary` prints it; `p` and `adjust`, the
#'   test used; and the studies themselves, for [plot.vardelm_summary()].
#' @examples
#' data(bird.families, package = "ape")
#' bm <- vardelm_simulate(bird.families, "bm", nsim = 20, seed = 1)
#' none <- vardelm_simulate(bird.families, "none", nsim = 20, seed = 1)
#' s <- vardelm_summary(list(
#'   BM = vardelm_analyse(bird.families, bm, equal_pairs = 5, permutations = 99, progress = FALSE),
#'   null = vardelm_analyse(bird.families, none, equal_pairs = 5, permutations = 99, progress = FALSE)))
#' s
#' plot(s)
#' @export
vardelm_summary <- function(result, ..., alpha = 0.05, p = c("default", "permutation", "normal"),
                            adjust = c("none", "holm", "bonferroni")) {
  p <- match.arg(p)
  adjust <- match.arg(adjust)
  studies <- if (inherits(result, "data.frame")) list(result) else result
  more <- list(...)
  if (length(more)) studies <- c(studies, more)
  if (!is.list(studies) || !length(studies))
    stop("result must be a result of vardelm_analyse() or a list of them", call. = FALSE)
  names <- names(studies)
  if (is.null(names)) names <- if (length(studies) == 1) "study" else paste0("study", seq_along(studies))
  names[!nzchar(names)] <- paste0("study", which(!nzchar(names)))
  if (anyDuplicated(names)) stop("the studies need names of their own", call. = FALSE)
  if (!is.numeric(alpha) || length(alpha) != 1) stop("alpha must be a single number", call. = FALSE)
  for (k in seq_along(studies))
    if (!inherits(studies[[k]], "data.frame") || !all(c("simulation", "class", "I") %in% names(studies[[k]])))
      stop("study ", names[k], " is not a result of vardelm_analyse()", call. = FALSE)
  names(studies) <- names
  summary <- summary_call(studies, alpha, p, adjust, picture_options())
  table <- as.data.frame(summary$table, stringsAsFactors = FALSE, optional = TRUE)
  table$study <- as.character(table$study)
  table$class <- as.character(table$class)
  structure(list(table = table, text = summary$text, p = summary$p, adjust = summary$adjust, alpha = alpha,
                 studies = studies),
            class = "vardelm_summary")
}

picture_options <- function(title = "", xlab = "", ylab = "", width = 760, height = 480, x = "distance",
                            pairs = FALSE) {
  list(title = as.character(title), xlab = as.character(xlab), ylab = as.character(ylab),
       width = as.numeric(width), height = as.numeric(height), by_class = identical(x, "class"),
       pairs = isTRUE(pairs))
}

summary_call <- function(studies, alpha, p, adjust, picture) {
  library_call(.vardelm_summary(lapply(studies, as.list), names(studies), as.numeric(alpha), p, adjust, picture))
}

#' @export
print.vardelm_summary <- function(x, ...) {
  cat(x$text)
  invisible(x)
}

#' @export
summary.vardelm_result <- function(object, ...) vardelm_summary(object, ...)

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
#' the mean distance of their pairs (or at their number); a point filled
#' where at least half of the simulations were significant by the summary's
#' test. With `svg`, the picture of `vardelm summary --svg` is written
#' instead, with its labels placed so that none overlaps another.
#'
#' @param x A summary of [vardelm_summary()].
#' @param svg A file to write the SVG picture to, instead of drawing with
#'   base graphics.
#' @param col The colours of the studies (by default the Okabe-Ito palette,
#'   which readers with a colour vision deficiency tell apart).
#' @param main,xlab,ylab The title and axis labels.
#' @param width,height The size of the SVG picture, in pixels.
#' @param at Where the classes are placed: `"distance"` (the mean distance of
#'   their pairs) or `"class"` (their number).
#' @param pairs Whether the SVG shows each class's pair count.
#' @param ... Further arguments for [graphics::plot()].
#' @return `x`, invisibly.
#' @examples
#' data(bird.orders, package = "ape")
#' traits <- vardelm_simulate(bird.orders, "bm", nsim = 10, seed = 3)
#' s <- vardelm_summary(vardelm_analyse(bird.orders, traits, equal_pairs = 4, progress = FALSE))
#' plot(s)
#' plot(s, svg = tempfile(fileext = ".svg"), main = "Brownian motion on bird orders")
#' @export
plot.vardelm_summary <- function(x, svg = NULL, col = NULL, main = NULL, xlab = NULL, ylab = NULL, width = 760,
                                 height = 480, at = c("distance", "class"), pairs = FALSE, ...) {
  at <- match.arg(at)
  if (!is.null(svg)) {
    picture <- picture_options(if (is.null(main)) "" else main, if (is.null(xlab)) "" else xlab,
                               if (is.null(ylab)) "" else ylab, width, height, at, pairs)
    p <- if (x$p == "permutation") "permutation" else "normal"
    drawn <- summary_call(x$studies, x$alpha, p, x$adjust, picture)
    writeLines(drawn$svg, svg, sep = "")
    return(invisible(x))
  }
  table <- x$table[x$table$class != "all", , drop = FALSE]
  table$class <- as.integer(table$class)
  studies <- unique(table$study)
  if (is.null(col)) col <- c("#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00", "#56B4E9", "#000000")
  col <- rep_len(col, length(studies))
  where <- if (at == "distance" && !all(is.na(table$mean_distance))) table$mean_distance else table$class
  share <- table$test_share
  arguments <- list(...)
  defaults <- list(x = range(where, na.rm = TRUE), y = range(c(table$I_mean, table$expected_I), na.rm = TRUE),
                   type = "n", main = if (is.null(main)) "" else main,
                   xlab = if (!is.null(xlab)) xlab else if (at == "distance") "Mean distance of the class's pairs"
                          else "Distance class",
                   ylab = if (is.null(ylab)) "Moran's I" else ylab,
                   sub = paste0(x$p, " p < ", x$alpha, if (x$adjust != "none") paste0(", ", x$adjust, "-adjusted")))
  do.call(graphics::plot, utils::modifyList(defaults, arguments))
  graphics::abline(h = unique(stats::na.omit(table$expected_I)), lty = 2, col = "grey40")
  for (k in seq_along(studies)) {
    rows <- table$study == studies[k]
    graphics::lines(where[rows], table$I_mean[rows], col = col[k], lty = k)
    graphics::points(where[rows], table$I_mean[rows], col = col[k],
                     pch = ifelse(!is.na(share[rows]) & share[rows] >= 0.5, 19, 1))
  }
  if (length(studies) > 1)
    graphics::legend("topright", legend = studies, col = col, lty = seq_along(studies), pch = 19, bty = "n")
  invisible(x)
}
