# Requests saved as an R user saves them: write.csv writes 100000 as 1e+05 and 0.00001 as
# 1e-05. Without row names and with empty cells for NA, as nestry-cli reads its columns by name.
# Rscript r_write_csv.R > r_write_csv.csv
models <- data.frame(
  test = c("ml", "ml", "ml", "ml", "sb", "sb", "sb", "sb"),
  program = c(NA, NA, NA, NA, "eqs", "mplus", "lisrel", "eqs"),
  BCHI = c(0, 1e-05, 1234567890123, 3e+08, 1e+05, 2e-04, 250, 100),
  BDF = c(0, 1, 10, 1e+05, 1e+05, 50, 1e+05, 1),
  NCHI = c(100400, 5.5, 1234567890125, 300200500, 2.25e+05, 7.5, 390250, 110.000000000001),
  NDF = c(1e+05, 3, 11, 3e+05, 2e+05, 55, 4e+05, 2),
  BSBCHI = c(NA, NA, NA, NA, 8e+04, 1.6e-04, 200, 50),
  NSBCHI = c(NA, NA, NA, NA, 1.8e+05, 6, 1e+06, 110),
  NTWLSB = c(NA, NA, NA, NA, NA, NA, 260, NA),
  NTWLSN = c(NA, NA, NA, NA, NA, NA, 1.3e+06, NA)
)
write.csv(models, stdout(), row.names = FALSE, na = "")
