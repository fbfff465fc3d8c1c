# The statistics of `vardelm analyse` computed the way a skilled R user
# would: all simulations at once with matrix products (z %*% w), in double
# precision, with whatever BLAS R is given (the benchmark preloads OpenBLAS).
# Times the reading and the statistics inside R (without R's start-up),
# checks I against vardelm's CSV, and prints one line:
#   "<median seconds> <largest difference of I>"
#
# usage: Rscript dense_peer.R FOLDER NSIM N LIMITS REPEAT
#   (the folder holds data.txt, NSIM x N values, dist.txt, N x N, and
#   out.csv, vardelm's results; LIMITS separated by commas)
args <- commandArgs(trailingOnly = TRUE)
folder <- args[1]
nsim <- as.integer(args[2])
n <- as.integer(args[3])
limits <- as.numeric(strsplit(args[4], ",")[[1]])
repeats <- as.integer(args[5])
ndc <- length(limits) - 1

statistics <- function() {
  x <- matrix(scan(file.path(folder, "data.txt"), n = nsim * n, quiet = TRUE), nsim, n, byrow = TRUE)
  d <- matrix(scan(file.path(folder, "dist.txt"), n = n * n, quiet = TRUE), n, n, byrow = TRUE)
  z <- x - rowMeans(x)
  z2 <- z * z
  m2 <- rowSums(z2)
  b2 <- n * rowSums(z2 * z2) / m2^2
  mi <- sd <- matrix(0, nsim, ndc)
  for (k in seq_len(ndc)) {
    upper <- if (k == ndc) d <= limits[k + 1] else d < limits[k + 1]
    w <- (d >= limits[k] & upper) * 1
    diag(w) <- 0
    s0 <- sum(w)
    s1 <- 2 * s0
    s2 <- 4 * sum(rowSums(w)^2)
    ii <- n * rowSums((z %*% w) * z) / (s0 * m2)
    a <- n * ((n^2 - 3 * n + 3) * s1 - n * s2 + 3 * s0^2)
    b <- (n^2 - n) * s1 - 2 * n * s2 + 6 * s0^2
    v <- (a - b2 * b) / ((n - 1) * (n - 2) * (n - 3) * s0^2) - 1 / (n - 1)^2
    mi[, k] <- ii
    sd[, k] <- sqrt(v)
  }
  list(mi = mi, sd = sd)
}

seconds <- numeric(repeats)
for (r in seq_len(repeats)) {
  start <- proc.time()[["elapsed"]]
  result <- statistics()
  seconds[r] <- proc.time()[["elapsed"]] - start
}
ours <- read.csv(file.path(folder, "out.csv"))
ours <- ours[order(ours$simulation, ours$class), ]
difference <- max(abs(as.vector(t(result$mi)) - ours$I), na.rm = TRUE)
cat(sprintf("%.4f %.3g\n", median(seconds), difference))
