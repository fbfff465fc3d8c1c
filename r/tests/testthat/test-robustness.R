# Malformed objects reach R as errors, never as a crash of R.
test_that("broken trees, matrices and traits are R errors", {
  set.seed(21)
  tree <- ape::rtree(6)
  broken <- list(
    cycle = { t <- tree; t$edge[2, 2] <- t$edge[1, 1]; t },
    out_of_range = { t <- tree; t$edge[1, 2] <- 100L; t },
    short_lengths = { t <- tree; t$edge.length <- t$edge.length[-1]; t },
    na_length = { t <- tree; t$edge.length[3] <- NA; t },
    no_nodes = { t <- tree; t$Nnode <- 0L; t },
    one_column = { t <- tree; t$edge <- t$edge[, 1, drop = FALSE]; t })
  for (name in names(broken)) {
    expect_error(vardelm_distances(broken[[name]]), info = name)
    expect_error(vardelm_simulate(broken[[name]], "bm", nsim = 2, seed = 1), info = name)
  }
  traits <- vardelm_simulate(tree, "bm", nsim = 3, seed = 1)
  d <- vardelm_distances(tree)
  expect_error(vardelm_analyse(unname(d[-1, ]), unname(traits[, -1]), equal_pairs = 2, progress = FALSE), "square")
  expect_error(vardelm_analyse(-d, traits, equal_pairs = 2, progress = FALSE), "finite number of at least 0")
  expect_error(vardelm_analyse(d, traits[0, ], equal_pairs = 2, progress = FALSE), "no simulation")
  expect_error(vardelm_analyse(d, traits, equal_pairs = 2, alternative = "both", progress = FALSE))
  expect_error(vardelm_analyse(d, "a", equal_pairs = 2, progress = FALSE), "numeric")
  expect_error(vardelm_summary(list(a = data.frame(x = 1))), "not a result")
})
