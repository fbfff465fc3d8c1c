# Trees, traits and reference values for the tree agreement test: for each
# case a tree (CASE.tree), four Brownian traits (CASE.csv, a header of the
# tip names, one simulation a row), class limits (CASE.limits) and spdep's
# moran.test on the classes of ape's cophenetic distances (binary weights,
# randomisation, two-sided, adjust.n = FALSE) as simulation,class,I,
# expected,variance,z,p (CASE_reference.csv). Every limit lies in a gap
# between distances, so that no rounding of a distance changes its class.
suppressMessages({ library(ape); library(spdep) })
folder <- commandArgs(trailingOnly = TRUE)[1]
set.seed(20270102)
# The middle of the first gap wider than `width` between distinct
# distances from the quantile `at` on (or the last before it).
gapLimit <- function(d, at, width) {
  u <- sort(unique(d))
  gaps <- which(diff(u) > width)
  from <- gaps[u[gaps] >= quantile(d, at)]
  g <- if (length(from) > 0) from[1] else gaps[length(gaps)]
  (u[g] + u[g + 1]) / 2
}
trees <- list(
  coalescent = rcoal(40),
  unrooted = unroot(rtree(45)),
  polytomies = {
    t <- di2multi(rtree(50), tol = 0.15)
    tips <- which(t$edge[, 2] <= Ntip(t))
    t$edge.length[sample(tips, 4)] <- 0
    t
  })
for (name in names(trees)) {
  tree <- trees[[name]]
  tree$edge.length <- tree$edge.length * 10
  write.tree(tree, file.path(folder, paste0(name, ".tree")))
  d <- cophenetic(tree)
  pairs <- d[upper.tri(d)]
  first <- gapLimit(pairs[pairs > 0], 0, 0.03)
  limits <- c(first, sapply(c(0.15, 0.35, 0.6, 0.85), function(q) gapLimit(pairs, q, 1e-4)), max(pairs) + 1)
  limits <- unique(sort(limits))
  writeLines(paste(sprintf("%.17g", limits), collapse = ","), file.path(folder, paste0(name, ".limits")))
  x <- replicate(4, rTraitCont(tree))
  values <- t(x)
  write.csv(values, file.path(folder, paste0(name, ".csv")), row.names = FALSE, quote = FALSE)
  out <- file(file.path(folder, paste0(name, "_reference.csv")), "w")
  for (c in seq_len(length(limits) - 1)) {
    w <- (d >= limits[c] & d < limits[c + 1]) * 1
    diag(w) <- 0
    if (sum(w) == 0) next
    lw <- suppressWarnings(mat2listw(w, style = "B"))
    for (s in 1:4) {
      v <- values[s, rownames(d)]
      m <- moran.test(v, lw, randomisation = TRUE, alternative = "two.sided", adjust.n = FALSE, zero.policy = TRUE)
      writeLines(sprintf("%d,%d,%.17g,%.17g,%.17g,%.17g,%.17g", s, c, m$estimate[1], m$estimate[2],
                         m$estimate[3], m$statistic, m$p.value), out)
    }
  }
  close(out)
}
