# The reference side of the tests of `vardelm simulate`, with ape.
#   prepare DIR: writes the trees (a 50-tip random tree with branches of
#     unequal heights, bird.families) and traits drawn by rTraitCont.
#   check DIR CASES: for every line "name,file,model,sigma2,root,alpha,theta,
#     a,lambda,kappa,delta,stationary" compares the simulations of the file
#     with the model's own mean and covariance on DIR/t50.tre, and writes
#     DIR/checks.csv: name, the likelihood-ratio test's p, the largest
#     |z| of a covariance entry, the KS test's p for the first tip.
suppressMessages(library(ape))
args <- commandArgs(trailingOnly = TRUE)
dir <- args[2]

replicates <- function(tree, n, ...) {
  draw <- function() rTraitCont(tree, ...)
  x <- t(replicate(n, draw()))
  colnames(x) <- tree$tip.label
  x
}

if (args[1] == "prepare") {
  set.seed(20270102)
  t50 <- rtree(50)
  write.tree(t50, file.path(dir, "t50.tre"))
  data(bird.families)
  write.tree(bird.families, file.path(dir, "bird.tre"))
  write.csv(replicates(t50, 20000, model = "BM", sigma = sqrt(2)), file.path(dir, "rtc-bm-t50.csv"), row.names = FALSE)
  write.csv(replicates(bird.families, 1000, model = "BM", sigma = 1), file.path(dir, "rtc-bm-bird.csv"),
            row.names = FALSE)
  write.csv(replicates(bird.families, 1000, model = "OU", sigma = 1, alpha = 0.1, theta = 0),
            file.path(dir, "rtc-ou-bird.csv"), row.names = FALSE)
  quit(status = 0)
}

tree <- read.tree(file.path(dir, "t50.tre"))
tips <- tree$tip.label
p <- length(tips)
shared <- vcv(tree)[tips, tips]              # path length from the root to the common ancestor
depth <- diag(shared)                        # of each tip
apart <- cophenetic(tree)[tips, tips]        # patristic distances
heights <- node.depth.edgelength(tree)       # every node's distance from the root
inner <- tree$edge[, 2] > Ntip(tree)

transformed <- function(lengths) {
  tr <- tree
  tr$edge.length <- lengths
  vcv(tr)[tips, tips]
}

expected <- function(case) {
  s2 <- case$sigma2
  switch(case$model,
    bm = list(mean = rep(case$root, p), cov = s2 * shared),
    none = list(mean = rep(case$root, p), cov = s2 * diag(p)),
    eb = list(mean = rep(case$root, p), cov = s2 * (exp(case$a * shared) - 1) / case$a),
    lambda = {
      el <- ifelse(inner, case$lambda * tree$edge.length,
                   case$lambda * tree$edge.length + (1 - case$lambda) * heights[tree$edge[, 2]])
      v <- transformed(el)
      stopifnot(all.equal(diag(v), depth))   # tips keep their heights
      list(mean = rep(case$root, p), cov = s2 * v)
    },
    kappa = list(mean = rep(case$root, p), cov = s2 * transformed(tree$edge.length^case$kappa)),
    delta = list(mean = rep(case$root, p),
                 cov = s2 * transformed(heights[tree$edge[, 2]]^case$delta - heights[tree$edge[, 1]]^case$delta)),
    ou = {
      a <- case$alpha
      if (case$stationary == 1) {
        list(mean = rep(case$theta, p), cov = s2 / (2 * a) * exp(-a * apart))
      } else {
        list(mean = case$theta + (case$root - case$theta) * exp(-a * depth),
             cov = s2 / (2 * a) * exp(-a * apart) * (1 - exp(-2 * a * shared)))
      }
    })
}

cases <- read.csv(args[3], header = FALSE, stringsAsFactors = FALSE,
                  col.names = c("name", "file", "model", "sigma2", "root", "alpha", "theta", "a", "lambda", "kappa",
                                "delta", "stationary"))
out <- NULL
for (k in seq_len(nrow(cases))) {
  case <- cases[k, ]
  x <- as.matrix(read.csv(case$file, check.names = FALSE))
  colnames(x) <- gsub("_", " ", colnames(x))
  x <- x[, gsub("_", " ", tips)]
  n <- nrow(x)
  e <- expected(case)
  centred <- sweep(x, 2, e$mean)
  a <- crossprod(centred)                    # Wishart(n, cov) when the model holds
  m <- solve(e$cov, a) / n
  statistic <- n * (sum(diag(m)) - as.numeric(determinant(m)$modulus) - p)
  rho <- 1 - (2 * p + 1 - 2 / (p + 1)) / (6 * n)
  lrt <- pchisq(rho * statistic, p * (p + 1) / 2, lower.tail = FALSE)
  se <- sqrt((e$cov^2 + outer(diag(e$cov), diag(e$cov))) / n)
  z <- max(abs(a / n - e$cov) / se)
  ks <- suppressWarnings(ks.test(x[, 1], "pnorm", e$mean[1], sqrt(e$cov[1, 1]))$p.value)
  out <- rbind(out, data.frame(name = case$name, lrt = lrt, z = z, ks = ks))
}
write.csv(out, file.path(dir, "checks.csv"), row.names = FALSE, quote = FALSE)
