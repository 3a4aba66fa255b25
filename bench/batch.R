# nestry-cli --csv's job on Satorra-Bentler requests, done as fast as R does it: data.table reads
# every column as text (the rows are echoed as given), the formulas run on whole columns,
# pchisq gives the tail and fwrite writes the rows. Its output is byte for byte nestry-cli's.
# Rscript batch.R INPUT OUTPUT
suppressPackageStartupMessages(library(data.table))
setDTthreads(0)
args <- commandArgs(trailingOnly = TRUE)
d <- fread(args[1], colClasses = "character", na.strings = NULL, strip.white = FALSE,
           showProgress = FALSE)
num <- function(x) suppressWarnings(as.numeric(x))
bchi <- num(d$BCHI)
nchi <- num(d$NCHI)
bdf <- num(d$BDF)
ndf <- num(d$NDF)
# LISREL scales with the NTWLS chi-squares, EQS and Mplus with the ML ones.
lisrel <- tolower(d$program) == "lisrel"
bs <- fifelse(lisrel, num(d$NTWLSB), bchi) / num(d$BSBCHI)
ns <- fifelse(lisrel, num(d$NTWLSN), nchi) / num(d$NSBCHI)
rchi <- nchi - bchi
rdf <- ndf - bdf
a <- ndf * ns
b <- bdf * bs
# A correction within rounding noise of its terms is 0, as nestry takes it.
numerator <- a - b
noise <- is.finite(a) & is.finite(b) &
  abs(numerator) <= 128 * .Machine$double.eps * pmax(abs(a), abs(b))
numerator[noise] <- 0
rsb <- rchi / (numerator / rdf)
# The tail, capped at .9999 and floored at .0001; no tail for a negative statistic.
p <- pmin(pchisq(rsb, rdf, lower.tail = FALSE), .9999)
p[is.na(rsb) | rsb < 0 | is.infinite(rsb)] <- NaN
p[!is.na(p) & p < .0001] <- .0001
# The masks: so many places, no zero before the point, no minus on minus zero.
fixed <- function(x, places) {
  s <- sub("^(-?)0\\.", "\\1.", sprintf(paste0("%.", places, "f"), x))
  zero <- !is.na(x) & x == 0
  s[zero] <- sub("^-", "", s[zero])
  s
}
# Up to so many places, without trailing zeros.
upTo <- function(x, places) {
  sub("^(-?)0\\.", "\\1.", sub("\\.$", "", sub("0+$", "", sprintf(paste0("%.", places, "f"), x))))
}
d[, `:=`(RCHIText = fixed(rchi, 3), RDFText = sprintf("%.0f", rdf), RPText = upTo(p, 4),
         BSText = fixed(bs, 5), NSText = fixed(ns, 5), M10SText = "", RSBCHIText = fixed(rsb, 3),
         Warn = fifelse(!is.na(rsb) & rsb < 0, "true", "false"), message = NA_character_)]
# fwrite quotes an empty text; an empty field is written for NA.
for (column in names(d)) set(d, which(d[[column]] == ""), column, NA_character_)
fwrite(d, args[2], showProgress = FALSE)
