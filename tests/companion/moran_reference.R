# Reference values for the agreement tests: spdep's moran.test with binary
# weights, randomisation, adjust.n = FALSE, for every case listed in the file
# given as the first argument (one line per case: folder, N, simulations to
# check separated by ";", the limits separated by ";", the alternative:
# two.sided, greater or less). Class k holds the pairs with
# L[k] <= d < L[k + 1], the last class also d = L[K + 1]. Writes
# simulation,class,I,expected,variance,z,p per case to FOLDER/reference.csv.
suppressMessages(library(spdep))
cases <- readLines(commandArgs(trailingOnly = TRUE)[1])
numbers <- function(file) scan(file, quiet = TRUE, sep = "")
for (line in cases) {
  f <- strsplit(line, ",")[[1]]
  folder <- f[1]
  n <- as.integer(f[2])
  sims <- as.integer(strsplit(f[3], ";")[[1]])
  limits <- as.numeric(strsplit(f[4], ";")[[1]])
  alternative <- f[5]
  last <- length(limits) - 1
  d <- matrix(numbers(file.path(folder, "dist.txt")), n, n, byrow = TRUE)
  x <- numbers(file.path(folder, "data.txt"))
  out <- file(file.path(folder, "reference.csv"), "w")
  for (c in seq_len(length(limits) - 1)) {
    w <- (d >= limits[c] & (d < limits[c + 1] | (c == last & d == limits[c + 1]))) * 1
    w[lower.tri(w, diag = TRUE)] <- 0
    w <- w + t(w)
    if (sum(w) == 0) next
    lw <- suppressWarnings(mat2listw(w, style = "B"))
    for (s in sims) {
      v <- x[((s - 1) * n + 1):(s * n)]
      m <- moran.test(v, lw, randomisation = TRUE, alternative = alternative,
                      adjust.n = FALSE, zero.policy = TRUE)
      writeLines(sprintf("%d,%d,%.17g,%.17g,%.17g,%.17g,%.17g", s, c, m$estimate[1],
                         m$estimate[2], m$estimate[3], m$statistic, m$p.value), out)
    }
  }
  close(out)
}
