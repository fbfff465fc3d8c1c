# Moran's I against spdep's moran.test with binary weights of each class.
spdep_moran <- function(values, d, lower, upper, last, alternative) {
  w <- (d >= lower & (d < upper | (last & d <= upper))) * 1
  diag(w) <- 0
  listw <- suppressWarnings(spdep::mat2listw(w, style = "B"))
  spdep::moran.test(values, listw, randomisation = TRUE, zero.policy = TRUE, adjust.n = FALSE,
                     alternative = alternative)
}

test_that("I, its expectation, SD, z and p equal spdep's moran.test", {
  skip_if_not_installed("spdep")
  set.seed(5)
  tree <- ape::rcoal(30)
  traits <- replicate(3, ape::rTraitCont(tree))
  d <- ape::cophenetic.phylo(tree)[tree$tip.label, tree$tip.label]
  limits <- c(0, 0.5, 1, 1.5, 2 * max(ape::node.depth.edgelength(tree)))
  for (alternative in c("two.sided", "greater", "less")) {
    result <- vardelm_analyse(tree, traits, limits = limits, alternative = alternative, progress = FALSE)
    for (k in seq_len(nrow(result))) {
      row <- result[k, ]
      if (is.na(row$I)) next
      reference <- spdep_moran(traits[tree$tip.label, row$simulation], d, row$lower, row$upper,
                               row$class == length(limits) - 1, alternative)
      expect_equal(row$I, unname(reference$estimate[1]), tolerance = 1e-12)
      expect_equal(row$expected_I, unname(reference$estimate[2]), tolerance = 1e-12)
      expect_equal(row$sd, sqrt(unname(reference$estimate[3])), tolerance = 1e-10)
      expect_equal(row$z, unname(reference$statistic), tolerance = 1e-10)
      expect_equal(row$p_normal, reference$p.value, tolerance = 1e-9)
    }
  }
})

test_that("species in rows or columns, data frames and vectors are matched by name", {
  data(bird.orders, package = "ape", envir = environment())
  set.seed(9)
  rows <- replicate(4, ape::rTraitCont(bird.orders))  # species in rows
  by_rows <- vardelm_analyse(bird.orders, rows, equal_pairs = 3, progress = FALSE)
  shuffled <- t(rows)[, sample(nrow(rows))]            # species in columns, another order
  expect_identical(vardelm_analyse(bird.orders, shuffled, equal_pairs = 3, progress = FALSE), by_rows)
  frame <- data.frame(species = rownames(rows), rows, check.names = FALSE)
  expect_identical(vardelm_analyse(bird.orders, frame, equal_pairs = 3, progress = FALSE), by_rows)
  one <- vardelm_analyse(bird.orders, rows[, 2], equal_pairs = 3, progress = FALSE)
  expect_equal(one$I, by_rows$I[by_rows$simulation == 2])
  expect_error(vardelm_analyse(bird.orders, rows[-1, ], equal_pairs = 3, progress = FALSE),
               paste0("missing: ", rownames(rows)[1]))
})

test_that("bad arguments are R errors with the command line's wording", {
  data(bird.orders, package = "ape", envir = environment())
  traits <- vardelm_simulate(bird.orders, "bm", nsim = 2, seed = 1)
  expect_error(vardelm_analyse(bird.orders, traits, limits = c(0, 20, 10), progress = FALSE), "limits: ")
  expect_error(vardelm_analyse(bird.orders, traits, limits = 0, progress = FALSE), "at least two limits")
  expect_error(vardelm_analyse(bird.orders, traits, progress = FALSE), "exactly one of")
  expect_error(vardelm_analyse(bird.orders, traits, limits = c(100, 200), progress = FALSE), "every class is empty")
  expect_error(vardelm_analyse(bird.orders, traits, equal_pairs = 2, permutations = -1, progress = FALSE),
               "permutations")
  traits[1, 1] <- NA
  expect_error(vardelm_analyse(bird.orders, traits, equal_pairs = 2, progress = FALSE), "finite")
})

test_that("permutation p-values depend on the seed and the simulation alone", {
  data(bird.families, package = "ape", envir = environment())
  traits <- vardelm_simulate(bird.families, "bm", nsim = 6, seed = 4)
  all <- vardelm_analyse(bird.families, traits, equal_pairs = 4, permutations = 199, seed = 7, threads = 3,
                         progress = FALSE)
  one <- vardelm_analyse(bird.families, traits, equal_pairs = 4, permutations = 199, seed = 7, threads = 1,
                         progress = FALSE)
  expect_identical(all, one)
  other <- vardelm_analyse(bird.families, traits, equal_pairs = 4, permutations = 199, seed = 8, progress = FALSE)
  expect_false(identical(all$p_permutation, other$p_permutation))
  expect_true(all(all$p_permutation > 0 & all$p_permutation <= 1))
})

test_that("classes are those of the tree's pairs", {
  data(bird.families, package = "ape", envir = environment())
  classes <- vardelm_classes(bird.families, equal_pairs = 6)
  n <- length(bird.families$tip.label)
  expect_equal(nrow(classes), 6)
  expect_equal(sum(classes$pairs) + attr(classes, "below") + attr(classes, "above"), n * (n - 1) / 2)
  d <- ape::cophenetic.phylo(bird.families)
  d <- d[upper.tri(d)]
  # A distance within a billionth of a limit counts as at the limit.
  inside <- d >= classes$lower[1] * (1 - 1e-9) & d < classes$upper[1] * (1 - 1e-9)
  expect_equal(classes$pairs[1], sum(inside))
  expect_equal(classes$mean_distance[1], mean(d[inside]), tolerance = 1e-12)
})
