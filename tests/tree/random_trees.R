# Writes random trees and their patristic distances by ape::cophenetic, for
# the agreement test: for each case NAME.tree (Newick or NEXUS), NAME.names
# (ape's tip labels, one a line) and NAME.bin (the distance matrix in that
# order, doubles, row by row). Distances come from the tree read back from
# its file, so both sides see the same rounded branch lengths.
suppressPackageStartupMessages(library(ape))
out <- commandArgs(trailingOnly = TRUE)[1]
set.seed(20261223)
cases <- list(
  rooted_10 = function() rtree(10),
  unrooted_57 = function() rtree(57, rooted = FALSE),
  coalescent_200 = function() rcoal(200),
  polytomies_500 = function() di2multi(rtree(500), tol = 0.15),
  unrooted_polytomies_1000 = function() unroot(di2multi(rcoal(1000), tol = 0.002)),
  unrooted_2000 = function() unroot(rtree(2000))
)
for (name in names(cases)) {
  tree <- cases[[name]]()
  if (grepl("polytomies", name)) stopifnot(!is.binary(tree))
  if (grepl("unrooted", name)) stopifnot(!is.rooted(tree))
  file <- file.path(out, paste0(name, ".tree"))
  write.tree(tree, file, digits = 17)
  back <- read.tree(file)
  d <- cophenetic(back)[back$tip.label, back$tip.label]
  writeLines(back$tip.label, file.path(out, paste0(name, ".names")))
  writeBin(as.vector(t(d)), file.path(out, paste0(name, ".bin")), size = 8, endian = "little")
}
# NEXUS with a TAXA and a TRANSLATE block, names with underscores
tree <- di2multi(rtree(40), tol = 0.1)
stopifnot(!is.binary(tree))
tree$tip.label <- paste0("Species_", seq_along(tree$tip.label))
file <- file.path(out, "nexus_translate_40.tree")
write.nexus(tree, file = file, translate = TRUE)
back <- read.nexus(file)
d <- cophenetic(back)[back$tip.label, back$tip.label]
writeLines(back$tip.label, file.path(out, "nexus_translate_40.names"))
writeBin(as.vector(t(d)), file.path(out, "nexus_translate_40.bin"), size = 8, endian = "little")
