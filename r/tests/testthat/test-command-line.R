# The package and the command line on the same study give the same doubles.
# The command line is the one the project built (VARDELM_CLI names it).
command_line <- function() {
  cli <- Sys.getenv("VARDELM_CLI")
  if (!nzchar(cli) || !file.exists(cli)) skip("VARDELM_CLI does not name the built vardelm")
  cli
}

# The tree written to a new folder as the command line reads it, and read
# back so that both sides have the same branch lengths.
written_tree <- function(tree) {
  folder <- tempfile()
  dir.create(folder)
  file <- file.path(folder, "tree.nwk")
  ape::write.tree(tree, file)
  list(folder = folder, file = file, tree = ape::read.tree(file))
}

test_that("analyse gives the command line's results table, number for number", {
  cli <- command_line()
  data(bird.families, package = "ape", envir = environment())
  written <- written_tree(bird.families)
  folder <- written$folder
  tree_file <- written$file
  tree <- written$tree
  traits <- vardelm_simulate(tree, "bm", nsim = 25, seed = 2)
  data_file <- file.path(folder, "traits.csv")
  # Every value written as the 17 digits that read back exactly.
  writeLines(c(paste(colnames(traits), collapse = ","), apply(traits, 1, function(x) paste(sprintf("%.17g", x),
    collapse = ","))), data_file)
  # By the tree's matrix (proposed classes, permutations) and by node (limits given).
  runs <- list(list(cli = c("--equal-pairs", "5", "--permutations", "99", "--seed", "3"),
                    r = list(equal_pairs = 5, permutations = 99, seed = 3)),
               list(cli = c("--limits", "0,30,40,45,50,60"), r = list(limits = c(0, 30, 40, 45, 50, 60))))
  for (run in runs) {
    csv <- file.path(folder, "results.csv")
    unlink(csv)
    status <- system2(cli, c("analyse", "--tree", tree_file, "--data", data_file, run$cli, "--csv", csv),
                      stdout = FALSE, stderr = FALSE)
    expect_equal(status, 0)
    from_cli <- vardelm_read_results(csv)
    from_r <- do.call(vardelm_analyse, c(list(tree, traits, progress = FALSE), run$r))
    expect_identical(names(from_r), names(from_cli))
    expect_identical(from_r, from_cli)
    # and as R itself reads the table
    read <- utils::read.csv(csv, stringsAsFactors = FALSE)
    expect_equal(from_r$I, read$I, tolerance = 1e-15)
  }
})

test_that("simulate gives the command line's traits", {
  cli <- command_line()
  data(bird.orders, package = "ape", envir = environment())
  written <- written_tree(bird.orders)
  tree_file <- written$file
  tree <- written$tree
  out <- file.path(written$folder, "traits.csv")
  status <- system2(cli, c("simulate", "--tree", tree_file, "--model", "eb", "--rate-change", "-0.1",
                           "--simulations", "7", "--seed", "9", "--out", out), stdout = FALSE, stderr = FALSE)
  expect_equal(status, 0)
  from_cli <- as.matrix(utils::read.csv(out, check.names = FALSE))
  from_r <- vardelm_simulate(tree, "eb", rate_change = -0.1, nsim = 7, seed = 9)
  expect_identical(colnames(from_r), colnames(from_cli))
  expect_equal(unname(from_r), unname(from_cli), tolerance = 1e-15)
})
