#' vardelm: phylogenetic correlograms of Moran's I for simulation studies
#'
#' Moran's I of simulated traits in classes of phylogenetic distance, with
#' the normal and permutation tests of every simulation and class, trait
#' simulation along a tree, and the summary of whole studies. The
#' computations are those of the `vardelm` command-line program, through the
#' same C++ library: the same trees give the same distances, the same traits
#' and options the same numbers.
#'
#' The functions: [vardelm_distances()], [vardelm_classes()],
#' [vardelm_analyse()], [vardelm_simulate()], [vardelm_summary()] and
#' [vardelm_read_results()].
#'
#' @keywords internal
#' @useDynLib vardelm, .registration = TRUE
#' @importFrom Rcpp evalCpp
"_PACKAGE"

# The parts of a phylo object the library reads, checked.
phylo_parts <- function(tree) {
  if (!inherits(tree, "phylo")) stop("tree must be a \"phylo\" object (ape)", call. = FALSE)
  if (is.null(tree$edge.length)) stop("the tree has no branch lengths", call. = FALSE)
  list(edge = matrix(as.integer(tree$edge), ncol = 2), lengths = as.numeric(tree$edge.length),
       tips = as.character(tree$tip.label), nodes = as.integer(tree$Nnode))
}

# The distance matrix of a tree, or a distance matrix (or "dist") as given.
distance_matrix <- function(tree_or_dist) {
  if (inherits(tree_or_dist, "phylo")) return(vardelm_distances(tree_or_dist))
  if (inherits(tree_or_dist, "dist")) tree_or_dist <- as.matrix(tree_or_dist)
  if (!is.matrix(tree_or_dist) || !is.numeric(tree_or_dist))
    stop("tree_or_dist must be a \"phylo\" tree, a numeric distance matrix or a \"dist\" object", call. = FALSE)
  storage.mode(tree_or_dist) <- "double"
  tree_or_dist
}

# A count argument: 0 when not given.
count_argument <- function(value, name) {
  if (is.null(value)) return(0L)
  if (length(value) != 1 || !is.numeric(value) || is.na(value) || value < 1 || value != round(value) ||
      value > .Machine$integer.max)
    stop(name, " must be a whole number of at least 1", call. = FALSE)
  as.integer(value)
}

# Errors of the library as R errors without the C++ call.
library_call <- function(expr) {
  withCallingHandlers(
    tryCatch(expr, error = function(e) stop(conditionMessage(e), call. = FALSE)),
    warning = function(w) {
      warning(conditionMessage(w), call. = FALSE)
      invokeRestart("muffleWarning")
    })
}

#' Patristic distances of a tree
#'
#' The sum of the branch lengths on the path between every two tips.
#'
#' @param tree A tree of class `"phylo"` (ape) with branch lengths, which
#'   must be finite and not negative.
#' @return A square matrix of the distances, the tip labels as its row and
#'   column names, in the order of `tree$tip.label`.
#' @seealso [ape::cophenetic.phylo()], which gives the same distances.
#' @examples
#' data(bird.orders, package = "ape")
#' d <- vardelm_distances(bird.orders)
#' d[1:3, 1:3]
#' @export
vardelm_distances <- function(tree) {
  parts <- phylo_parts(tree)
  library_call(.vardelm_distances(parts$edge, parts$lengths, parts$tips, parts$nodes))
}

#' Distance classes of a study
#'
#' Sorts the species pairs into classes of distance: by the limits given, or
#' into `equal_pairs` classes of about the same number of pairs, or
#' `equal_width` classes of the same width.
#'
#' Under vardelm's own rules the limits must rise strictly; class k holds
#' the pairs whose distance d has `limits[k] <= d < limits[k + 1]`, the last
#' class also `d == limits[K + 1]`. With `classic = TRUE` the classes follow
#' the rules of the classic program's result files: distances and limits in
#' single precision and the first limit raised by 0.001 for every limit.
#'
#' @param tree_or_dist A `"phylo"` tree, a square numeric distance matrix or
#'   a `"dist"` object.
#' @param limits The class limits L1 < L2 < ... < LK+1.
#' @param equal_pairs,equal_width A number of classes to propose instead of
#'   `limits`; give exactly one of the three.
#' @param classic Whether to use the classic rules.
#' @return A data frame with a row per class: `class`, `lower`, `upper`,
#'   `pairs` and `mean_distance` (the mean distance of the class's pairs).
#'   Its attributes `below` and `above` count the pairs below the first limit
#'   and above the last.
#' @examples
#' data(bird.families, package = "ape")
#' vardelm_classes(bird.families, equal_pairs = 6)
#' vardelm_classes(bird.families, limits = c(0, 10, 20, 30, 40, 60))
#' @export
vardelm_classes <- function(tree_or_dist, limits = NULL, equal_pairs = NULL, equal_width = NULL,
                            classic = FALSE) {
  d <- distance_matrix(tree_or_dist)
  if (!is.null(limits)) limits <- as.numeric(limits)
  result <- library_call(.vardelm_classes(d, limits, count_argument(equal_pairs, "equal_pairs"),
                                          count_argument(equal_width, "equal_width"), isTRUE(classic)))
  if (nzchar(result$note)) warning(result$note, call. = FALSE)
  table <- result$classes
  attr(table, "below") <- result$below
  attr(table, "above") <- result$above
  table
}

# The traits as a matrix with one simulation a row and the species of
# `species` in its columns, in that order.
trait_matrix <- function(traits, species) {
  if (is.data.frame(traits)) {
    text <- !vapply(traits, is.numeric, logical(1))
    if (any(text) && which(text)[1] == 1 && sum(text) == 1) {
      # A first column of species names, as read.csv gives it for a file
      # written with row names in a column.
      rownames(traits) <- as.character(traits[[1]])
      traits <- traits[-1]
    } else if (any(text)) {
      stop("traits: column ", names(traits)[which(text)[1]], " is not numeric", call. = FALSE)
    }
    traits <- as.matrix(traits)
  }
  if (is.numeric(traits) && is.null(dim(traits))) {
    if (is.null(names(traits))) stop("traits: a vector of traits needs the species as its names", call. = FALSE)
    traits <- matrix(traits, nrow = 1, dimnames = list(NULL, names(traits)))
  }
  if (!is.matrix(traits) || !is.numeric(traits))
    stop("traits must be a numeric matrix, a data frame or a named vector", call. = FALSE)
  if (is.null(species)) {
    if (ncol(traits) < 2) stop("traits: at least 2 species are needed", call. = FALSE)
    return(traits)
  }
  same <- function(names) !is.null(names) && length(names) == length(species) && setequal(names, species) &&
    !anyDuplicated(names)
  if (same(colnames(traits))) return(traits[, species, drop = FALSE])
  if (same(rownames(traits))) return(t(traits[species, , drop = FALSE]))
  named <- if (!is.null(colnames(traits))) colnames(traits) else rownames(traits)
  if (is.null(named))
    stop("traits: the species must be named by the column or row names, as the tree's tips or the ",
         "distance matrix's names are", call. = FALSE)
  missing <- setdiff(species, named)
  extra <- setdiff(named, species)
  stop("traits: the species do not match those of the tree or distance matrix",
       if (length(missing)) paste0("; missing: ", paste(utils::head(missing, 5), collapse = ", ")),
       if (length(extra)) paste0("; not in the tree or matrix: ", paste(utils::head(extra, 5), collapse = ", ")),
       call. = FALSE)
}

#' Moran's I of every simulation and distance class
#'
#' For every simulation (a set of trait values, one per species) and
#' distance class: Moran's I with binary weights (1 for the pairs of the
#' class), its expectation, its standard deviation under randomisation, the
#' z score and its normal p-value, and, with `permutations`, the permutation
#' p-value.
#'
#' @inheritParams vardelm_classes
#' @param traits The simulated traits: a numeric matrix or data frame with
#'   the species as columns (one simulation a row) or as rows (one simulation
#'   a column, as `replicate()` makes them), matched by name to the tips of
#'   the tree or the names of the distance matrix; a named vector is one
#'   simulation.
#' @param permutations The number of permutations for the permutation
#'   p-value (0: none).
#' @param seed The seed of the permutations: a simulation's permutations
#'   depend on it and on the simulation's number alone.
#' @param alternative `"two.sided"`, `"greater"` (positive autocorrelation)
#'   or `"less"`, for the normal and the permutation p-value.
#' @param threads The threads to use; `NULL` for every core.
#' @param progress Whether to show a progress bar (`utils::txtProgressBar`);
#'   by default in interactive sessions.
#' @return A data frame of class `"vardelm_result"`, one row per simulation
#'   and class, with the columns of the command line's results table.
#'   The call can be interrupted with Ctrl-C.
#' @examples
#' data(bird.families, package = "ape")
#' set.seed(1)
#' traits <- replicate(20, ape::rTraitCont(bird.families))
#' result <- vardelm_analyse(bird.families, traits, equal_pairs = 5, permutations = 99)
#' head(result)
#' summary(result)
#' @export
vardelm_analyse <- function(tree_or_dist, traits, limits = NULL, equal_pairs = NULL, equal_width = NULL,
                            permutations = 0, seed = 1, alternative = c("two.sided", "greater", "less"),
                            threads = NULL, classic = FALSE, progress = interactive()) {
  alternative <- match.arg(alternative)
  tree <- NULL
  d <- NULL
  if (inherits(tree_or_dist, "phylo")) {
    tree <- phylo_parts(tree_or_dist)
    species <- tree$tips
  } else {
    d <- distance_matrix(tree_or_dist)
    species <- rownames(d)
  }
  values <- trait_matrix(traits, species)
  storage.mode(values) <- "double"
  if (!is.null(limits)) limits <- as.numeric(limits)
  threads <- if (is.null(threads)) 0L else count_argument(threads, "threads")
  callback <- NULL
  if (isTRUE(progress) && nrow(values) > 1) {
    bar <- utils::txtProgressBar(min = 0, max = nrow(values), style = 3)
    on.exit(close(bar), add = TRUE)
    callback <- function(done) utils::setTxtProgressBar(bar, done)
  }
  columns <- library_call(.vardelm_analyse(tree, d, values, limits, count_argument(equal_pairs, "equal_pairs"),
                                           count_argument(equal_width, "equal_width"), isTRUE(classic),
                                           as.numeric(permutations), as.numeric(seed), alternative, threads,
                                           callback))
  result_frame(columns)
}

result_frame <- function(columns) {
  frame <- as.data.frame(columns, stringsAsFactors = FALSE, optional = TRUE)
  for (name in intersect(c("simulation", "class", "pairs"), names(frame))) frame[[name]] <- as.integer(frame[[name]])
  class(frame) <- c("vardelm_result", "data.frame")
  frame
}

#' Read a results table of the command line
#'
#' Reads the CSV that `vardelm analyse` writes, every number exactly as
#' written.
#'
#' @param file The file's name.
#' @return A data frame of class `"vardelm_result"`, as [vardelm_analyse()]
#'   returns.
#' @examples
#' data(bird.orders, package = "ape")
#' set.seed(2)
#' result <- vardelm_analyse(bird.orders, replicate(3, ape::rTraitCont(bird.orders)), equal_pairs = 3)
#' file <- tempfile(fileext = ".csv")
#' utils::write.csv(result, file, row.names = FALSE)
#' @export
vardelm_read_results <- function(file) {
  text <- paste(readLines(file, warn = FALSE), collapse = "\n")
  result_frame(library_call(.vardelm_read_results(paste0(text, "\n"))))
}

#' Simulate traits along a tree
#'
#' Draws `nsim` traits along the tree under a model of trait evolution, each
#' branch's change from its exact distribution. A simulation's values depend
#' on the seed, the model, its parameters and the simulation's number alone,
#' and are those that `vardelm simulate` writes for the same seed.
#'
#' The models and their parameters: `"bm"` Brownian motion (`sigma2`,
#' `root`); `"ou"` Ornstein-Uhlenbeck (`alpha`, `theta`, `sigma2`, `root` a
#' value or `"stationary"`); `"eb"` early burst (`rate_change`, `sigma2`,
#' `root`); `"lambda"`, `"kappa"`, `"delta"` Brownian motion on the tree
#' transformed by Pagel's parameter of that name; `"none"` independent normal
#' values (white noise, `sigma2` and `root` as the mean).
#'
#' @param tree A `"phylo"` tree with branch lengths.
#' @param model The model's name.
#' @param ... The model's parameters by name.
#' @param nsim The number of simulations.
#' @param seed The seed.
#' @param threads The threads to use; `NULL` for every core.
#' @return A matrix with one simulation a row and the tips as its columns,
#'   named by the tip labels.
#' @examples
#' data(bird.families, package = "ape")
#' x <- vardelm_simulate(bird.families, "ou", alpha = 0.1, theta = 0, sigma2 = 1, nsim = 5, seed = 1)
#' dim(x)
#' @export
vardelm_simulate <- function(tree, model = "bm", ..., nsim, seed, threads = NULL) {
  parameters <- list(...)
  if (!length(parameters)) names(parameters) <- character()
  if (length(parameters) && (is.null(names(parameters)) || any(!nzchar(names(parameters)))))
    stop("the model's parameters must be named", call. = FALSE)
  for (name in names(parameters)) {
    value <- parameters[[name]]
    if (length(value) != 1 || !(is.numeric(value) || (name == "root" && identical(value, "stationary"))))
      stop(name, " must be a single number", if (name == "root") " or \"stationary\"", call. = FALSE)
  }
  parts <- phylo_parts(tree)
  threads <- if (is.null(threads)) 0L else count_argument(threads, "threads")
  library_call(.vardelm_simulate(parts$edge, parts$lengths, parts$tips, parts$nodes, model, parameters,
                                 as.numeric(nsim), as.numeric(seed), threads))
}
