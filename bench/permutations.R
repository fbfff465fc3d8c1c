# The permutation benchmark's R side.
#   Rscript permutations.R make FOLDER N NSIM     writes FOLDER/tree.nwk (a random tree
#       of N tips, not ultrametric) and FOLDER/data.csv (NSIM rows of independent
#       normal values under a header of the tip names)
#   Rscript permutations.R peer FOLDER LIMITS K SAMPLE    times spdep::moran.mc with K
#       permutations for the first SAMPLE simulations and every class [L(c), L(c+1))
#       of the comma-separated LIMITS, one call per simulation and class as that
#       package tests one variable per call, and prints "<seconds per call> <calls>"
suppressPackageStartupMessages({ library(ape); library(spdep) })
args <- commandArgs(trailingOnly = TRUE)
folder <- args[2]
if (args[1] == "make") {
  n <- as.integer(args[3]); nsim <- as.integer(args[4])
  set.seed(200)
  tree <- rtree(n)
  write.tree(tree, file.path(folder, "tree.nwk"))
  x <- matrix(rnorm(nsim * n), nsim, n, dimnames = list(NULL, tree$tip.label))
  write.csv(x, file.path(folder, "data.csv"), row.names = FALSE, quote = FALSE)
} else {
  limits <- as.numeric(strsplit(args[3], ",")[[1]])
  k <- as.integer(args[4]); sample <- as.integer(args[5])
  tree <- read.tree(file.path(folder, "tree.nwk"))
  d <- cophenetic(tree)[tree$tip.label, tree$tip.label]
  x <- as.matrix(read.csv(file.path(folder, "data.csv"), check.names = FALSE))[, tree$tip.label]
  weights <- lapply(seq_len(length(limits) - 1), function(c) {
    w <- (d >= limits[c] & d < limits[c + 1]) * 1
    diag(w) <- 0
    suppressWarnings(mat2listw(w, style = "B"))
  })
  set.seed(1)
  calls <- 0
  seconds <- system.time(for (s in seq_len(sample)) for (w in weights) {
    moran.mc(x[s, ], w, nsim = k, zero.policy = TRUE, alternative = "two.sided")
    calls <- calls + 1
  })[["elapsed"]]
  cat(seconds / calls, calls, "\n")
}
