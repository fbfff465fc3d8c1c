# Simulated traits: the covariance of Brownian motion, and errors.
test_that("Brownian traits have the covariance sigma2 times the shared path lengths", {
  set.seed(3)
  tree <- ape::rcoal(8)
  x <- vardelm_simulate(tree, "bm", sigma2 = 2, nsim = 20000, seed = 12)
  expect_identical(colnames(x), tree$tip.label)
  expected <- 2 * ape::vcv(tree)[tree$tip.label, tree$tip.label]
  observed <- stats::cov(x)
  # Each entry within 5 standard errors of the sample covariance of normals.
  se <- sqrt((expected^2 + outer(diag(expected), diag(expected))) / nrow(x))
  expect_true(all(abs(observed - expected) < 5 * se))
})

test_that("a simulation's values depend on the seed and its number alone", {
  data(bird.orders, package = "ape", envir = environment())
  a <- vardelm_simulate(bird.orders, "ou", alpha = 0.2, theta = 1, sigma2 = 1, root = "stationary", nsim = 10,
                        seed = 5, threads = 1)
  b <- vardelm_simulate(bird.orders, "ou", alpha = 0.2, theta = 1, sigma2 = 1, root = "stationary", nsim = 4,
                        seed = 5, threads = 4)
  expect_identical(a[1:4, ], b)
})

test_that("bad models and parameters are R errors", {
  data(bird.orders, package = "ape", envir = environment())
  expect_error(vardelm_simulate(bird.orders, "walk", nsim = 1, seed = 1), "model must be one of")
  expect_error(vardelm_simulate(bird.orders, "lambda", lambda = 2, nsim = 1, seed = 1), "lambda")
  expect_error(vardelm_simulate(bird.orders, "ou", nsim = 1, seed = 1), "needs alpha")
  expect_error(vardelm_simulate(bird.orders, "bm", beta = 1, nsim = 1, seed = 1), "no parameter beta")
  expect_error(vardelm_simulate(bird.orders, "bm", nsim = 0, seed = 1), "nsim")
})
