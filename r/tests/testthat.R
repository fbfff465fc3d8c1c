library(testthat)
library(vardelm)
test_check("vardelm")
