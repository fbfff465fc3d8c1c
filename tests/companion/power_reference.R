# The share of simulations significant per class of each study, from the
# tables of vardelm analyse, with the Wilson 95 % interval as prop.test gives
# it, and the central binomial interval of the count under a true level of
# alpha, at the level 1 - 0.05 / k for k classes, for a study without signal.
# Arguments: output file, alpha, the column of the p-values, then NAME=FILE
# pairs, one a study.
args <- commandArgs(trailingOnly = TRUE)
out <- args[1]
alpha <- as.numeric(args[2])
column <- args[3]
rows <- list()
for (study in args[-(1:3)]) {
  name <- sub("=.*", "", study)
  table <- read.csv(sub("^[^=]*=", "", study))
  classes <- sort(unique(table$class))
  level <- 1 - 0.05 / length(classes)
  for (k in classes) {
    p <- table[table$class == k, column]
    p <- p[!is.na(p)]
    n <- length(p)
    x <- sum(p < alpha)
    ci <- suppressWarnings(prop.test(x, n, correct = FALSE)$conf.int)
    bounds <- qbinom(c((1 - level) / 2, 1 - (1 - level) / 2), n, alpha)
    rows[[length(rows) + 1]] <- data.frame(study = name, class = k, tested = n, significant = x,
                                           share = x / n, low = ci[1], high = ci[2],
                                           null_low = bounds[1] / n, null_high = bounds[2] / n)
  }
}
write.csv(do.call(rbind, rows), out, row.names = FALSE, quote = FALSE)
