# Patristic distances against ape's, on trees of every kind ape makes.
test_that("distances equal ape::cophenetic on generated trees", {
  set.seed(11)
  trees <- list(
    rooted = ape::rtree(40),
    unrooted = ape::unroot(ape::rtree(30)),
    coalescent = ape::rcoal(50),
    polytomies = ape::di2multi(ape::rtree(40, br = function(n) ifelse(runif(n) < 0.3, 0, runif(n)))),
    zero_lengths = { t <- ape::rtree(20); t$edge.length[1:5] <- 0; t })
  for (name in names(trees)) {
    tree <- trees[[name]]
    d <- vardelm_distances(tree)
    reference <- ape::cophenetic.phylo(tree)[tree$tip.label, tree$tip.label]
    expect_identical(dimnames(d), list(tree$tip.label, tree$tip.label), info = name)
    expect_lt(max(abs(d - reference)), 1e-12 * max(reference))
  }
})

test_that("trees that cannot be used are R errors naming the cause", {
  tree <- ape::read.tree(text = "((a:1,b:2):1,(c:-1,d:1):1);")
  expect_error(vardelm_distances(tree), "tip 'c' has length -1")
  tree$edge.length <- NULL
  expect_error(vardelm_distances(tree), "no branch lengths")
  expect_error(vardelm_distances(matrix(1:4, 2)), "phylo")
  infinite <- ape::read.tree(text = "((a:1,b:2):1,(c:1,d:1):1);")
  infinite$edge.length[2] <- Inf
  expect_error(vardelm_distances(infinite), "finite")
})
