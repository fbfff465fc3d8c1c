# The same statistics as the program, computed the way a skilled R user
# would: vectorised over all simulations with matrix products, in double
# precision. Reads the case's data, distance and answer files, times the
# reading and the statistics inside R (without R's own start-up), checks that
# the values agree with the program's result files, and prints one line:
#   "<median seconds> <largest difference>"
#
# usage: Rscript peer.R FOLDER NSIM N NDC REPEAT
#   (the folder holds data.txt, dist.txt, answers.txt, stat.txt and corr.txt)
args <- commandArgs(trailingOnly = TRUE)
folder <- args[1]
nsim <- as.integer(args[2])
n <- as.integer(args[3])
ndc <- as.integer(args[4])
repeats <- as.integer(args[5])

# The class limits: the lines after the seven first answers; the first limit
# is raised by 0.001 once for each limit typed, as the program does (in
# single precision there, which the tolerance below covers).
answers <- readLines(file.path(folder, "answers.txt"))
limits <- as.numeric(answers[8:(8 + ndc)])
limits[1] <- limits[1] + 0.001 * (ndc + 1)

statistics <- function() {
  x <- matrix(scan(file.path(folder, "data.txt"), n = nsim * n, quiet = TRUE), nsim, n, byrow = TRUE)
  d <- matrix(scan(file.path(folder, "dist.txt"), n = n * n, quiet = TRUE), n, n, byrow = TRUE)
  z <- x - rowMeans(x)
  z2 <- z * z
  m2 <- rowSums(z2)
  b2 <- n * rowSums(z2 * z2) / m2^2
  upper <- upper.tri(d)
  mi <- sd <- zs <- matrix(0, nsim, ndc)
  for (k in seq_len(ndc)) {
    w <- upper & d >= limits[k] & d < limits[k + 1]
    w <- (w | t(w)) * 1
    s0 <- sum(w)
    s1 <- 2 * s0
    s2 <- 4 * sum(rowSums(w)^2)
    ii <- n * rowSums((z %*% w) * z) / (s0 * m2)
    a <- n * ((n^2 - 3 * n + 3) * s1 - n * s2 + 3 * s0^2)
    b <- (n^2 - n) * s1 - 2 * n * s2 + 6 * s0^2
    v <- (a - b2 * b) / ((n - 1) * (n - 2) * (n - 3) * s0^2) - 1 / (n - 1)^2
    mi[, k] <- ii
    sd[, k] <- sqrt(v)
    zs[, k] <- (ii + 1 / (n - 1)) / sqrt(v)
  }
  list(mi = mi, sd = sd, zs = zs)
}

seconds <- numeric(repeats)
for (r in seq_len(repeats)) {
  start <- proc.time()[["elapsed"]]
  result <- statistics()
  seconds[r] <- proc.time()[["elapsed"]] - start
}

# The program's files: three fields a line in the statistics file, one line
# of NDC fields a simulation in the correlogram file. A "%" marks a widened
# field; the number behind it is read as it stands.
fields <- function(name) {
  text <- gsub("%", " ", readLines(file.path(folder, name), warn = FALSE))
  lapply(strsplit(trimws(text), " +"), as.numeric)
}
written <- matrix(unlist(fields("stat.txt")), ncol = 3, byrow = TRUE)
expected <- cbind(as.vector(t(result$mi)), as.vector(t(result$sd)), as.vector(t(result$zs)))
correlograms <- matrix(unlist(fields("corr.txt")), ncol = ndc, byrow = TRUE)
difference <- max(abs(round(expected, 3) - written), abs(round(result$mi, 3) - correlograms))
cat(sprintf("%.4f %.4f\n", median(seconds), difference))
