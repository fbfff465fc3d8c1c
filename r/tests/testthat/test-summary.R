test_that("the summary counts the significant simulations of each class and study", {
  data(bird.families, package = "ape", envir = environment())
  bm <- vardelm_analyse(bird.families, vardelm_simulate(bird.families, "bm", nsim = 30, seed = 1),
                        equal_pairs = 4, progress = FALSE)
  none <- vardelm_analyse(bird.families, vardelm_simulate(bird.families, "none", nsim = 30, seed = 1),
                          equal_pairs = 4, progress = FALSE)
  s <- vardelm_summary(list(BM = bm, null = none))
  expect_s3_class(s, "vardelm_summary")
  table <- s$table[s$table$class != "all", ]
  expect_identical(unique(table$study), c("BM", "null"))
  for (study in c("BM", "null")) {
    rows <- if (study == "BM") bm else none
    counted <- tapply(rows$p_normal < 0.05, rows$class, mean)
    expect_equal(table$share_significant[table$study == study], unname(as.numeric(counted)))
    expect_equal(table$I_mean[table$study == study], unname(as.numeric(tapply(rows$I, rows$class, mean))),
                 tolerance = 1e-12)
  }
  expect_output(print(s), "BM")
  svg <- tempfile(fileext = ".svg")
  plot(s, svg = svg, main = "Two studies")
  picture <- paste(readLines(svg, warn = FALSE), collapse = "")
  expect_match(picture, "<svg")
  expect_match(picture, "Two studies")
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  expect_invisible(plot(s))
})

test_that("studies of different classes are refused", {
  data(bird.orders, package = "ape", envir = environment())
  traits <- vardelm_simulate(bird.orders, "bm", nsim = 3, seed = 1)
  a <- vardelm_analyse(bird.orders, traits, equal_pairs = 3, progress = FALSE)
  b <- vardelm_analyse(bird.orders, traits, equal_pairs = 4, progress = FALSE)
  expect_error(vardelm_summary(list(a = a, b = b)), "cannot be compared")
})

test_that("the power table's intervals are prop.test's Wilson intervals", {
  data(bird.families, package = "ape", envir = environment())
  none <- vardelm_analyse(bird.families, vardelm_simulate(bird.families, "none", nsim = 40, seed = 6),
                          equal_pairs = 4, permutations = 99, progress = FALSE)
  s <- vardelm_summary(list(null = none), adjust = "holm")
  expect_identical(s$p, "permutation")
  expect_identical(s$adjust, "holm")
  table <- s$table[s$table$class != "all", ]
  for (k in seq_len(nrow(table))) {
    interval <- stats::prop.test(table$test_significant[k], table$test_tested[k], correct = FALSE)$conf.int
    expect_equal(c(table$test_share_low[k], table$test_share_high[k]), as.numeric(interval), tolerance = 1e-12)
  }
  expect_error(vardelm_summary(vardelm_analyse(bird.families, vardelm_simulate(bird.families, "none", nsim = 3,
                                                                                seed = 1),
                                               equal_pairs = 4, progress = FALSE), p = "permutation"))
})
