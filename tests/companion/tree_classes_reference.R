# References on trees made by ape for the class tests. "make FOLDER" writes a
# 500-tip coalescent tree (rcoal, seed 20270102) rescaled to a height of 0.05,
# ape's bird.families and four Brownian traits on it (seed 7, species in
# columns), and the pair counts of the coalescent tree, read back, in the
# classes of the limits 0, 0.01, ..., 0.1: class k holds the pairs with
# L[k] <= d < L[k + 1], the last also d = L[K + 1], a distance within a
# billionth of a limit counting as at it. "moran FOLDER" reads FOLDER/out.csv
# (analyse on bird.families) and writes spdep's moran.test of every row
# (binary weights of the row's class, randomisation, alternative "greater")
# as simulation,class,pairs,I,p to FOLDER/reference.csv.
suppressMessages({
  library(ape)
  library(spdep)
})
args <- commandArgs(trailingOnly = TRUE)
folder <- args[2]
inClass <- function(d, limits, k) {
  at <- function(limit) limit - 1e-9 * abs(limit)
  last <- k == length(limits) - 1
  d >= at(limits[k]) & (d < at(limits[k + 1]) | (last & d <= limits[k + 1] + 1e-9 * abs(limits[k + 1])))
}
if (args[1] == "make") {
  set.seed(20270102)
  coal <- rcoal(500)
  coal$edge.length <- coal$edge.length * 0.05 / max(node.depth.edgelength(coal))
  write.tree(coal, file.path(folder, "coal.nwk"))
  data(bird.families)
  write.tree(bird.families, file.path(folder, "families.nwk"))
  set.seed(7)
  x <- t(replicate(4, rTraitCont(bird.families)))
  write.table(x, file.path(folder, "families.csv"), sep = ",", quote = FALSE, row.names = FALSE)
  d <- cophenetic(read.tree(file.path(folder, "coal.nwk")))
  u <- d[upper.tri(d)]
  limits <- as.numeric(sprintf("%.2f", 0:10 / 100))
  counts <- sapply(seq_len(length(limits) - 1), function(k) sum(inClass(u, limits, k)))
  writeLines(as.character(counts), file.path(folder, "coal-counts.txt"))
} else {
  tree <- read.tree(file.path(folder, "families.nwk"))
  d <- cophenetic(tree)
  x <- read.csv(file.path(folder, "families.csv"), check.names = FALSE)
  rows <- read.csv(file.path(folder, "out.csv"))
  out <- file(file.path(folder, "reference.csv"), "w")
  for (r in seq_len(nrow(rows))) {
    k <- rows$class[r]
    classes <- unique(rows[, c("class", "lower", "upper")])
    limits <- c(classes$lower, classes$upper[nrow(classes)])
    w <- inClass(d, limits, k) * 1
    diag(w) <- 0
    lw <- suppressWarnings(mat2listw(w, style = "B"))
    v <- unlist(x[rows$simulation[r], rownames(d)])
    m <- moran.test(v, lw, randomisation = TRUE, alternative = "greater", adjust.n = FALSE, zero.policy = TRUE)
    writeLines(sprintf("%d,%d,%d,%.17g,%.17g", rows$simulation[r], k, sum(w) / 2, m$estimate[1], m$p.value), out)
  }
  close(out)
}
