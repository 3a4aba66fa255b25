# Requests as R users save them, and what nestry-cli must answer, both written by R.
#
# One data frame of models, with an ID column and NA where a value is missing, saved the ways
# R saves a table: write.csv and write.csv2 with their defaults (row names, NA), write.csv with
# other names' case, with an empty spreadsheet row, data.table's fwrite (comma, and semicolon
# with decimal comma) and readr's write_csv and write_csv2. For each file NAME.csv, R writes
# NAME.out, the exact output of nestry-cli --csv NAME.csv, and NAME.err, its standard error:
# each cell as the file holds it, the results computed here from the file's own texts
# (pchisq for the probabilities, sprintf for the three and five decimals).
#
# Rscript r_tables.R   (in this folder; needs data.table and readr)

suppressPackageStartupMessages({
    library(data.table)
    library(readr)
})

models <- data.frame(
    model = c("m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m10"),
    test = c("ml", "sb", "sb", "sb", "sb2010", "sb", "ml", "sb", "sb2010", "ml"),
    program = c(NA, "eqs", "mplus", "lisrel", "eqs", "eqs", NA, "eqs", "eqs", NA),
    BCHI = c(85.306, 100, 85.306, 100, 13.993, 100, 100, 100, 13.993, 0),
    BDF = c(24, 50, 24, 50, 19, 50, 50, 50, 19, 0),
    NCHI = c(97.546, 130, 97.546, 130, 19.873, 101, 90, 130, 19.873, 100400),
    NDF = c(27, 55, 27, 55, 20, 51, 55, 55, 20, 1e+05),
    BSBCHI = c(NA, 80, 81.908, 80, NA, 50, NA, NA, NA, NA),
    NSBCHI = c(NA, 100, 94.377, 100, 21.091, 101, NA, 100, 21.091, NA),
    NTWLSB = c(NA, NA, NA, 105, NA, NA, NA, NA, NA, NA),
    NTWLSN = c(NA, NA, NA, 138, NA, NA, NA, NA, NA, NA),
    M10CHI = c(NA, NA, NA, NA, 19.873, NA, NA, NA, 13.5, NA),
    M10SBCHI = c(NA, NA, NA, NA, 20.828, NA, NA, NA, 20.828, NA),
    stringsAsFactors = FALSE
)

# ---------------------------------------------------------------- the files

other_case <- models
names(other_case) <- c("Model", "Test", "PROGRAM", "bchi", "Bdf", "nChi", "NDF", "bsbchi",
                       "NSBCHI", "ntwlsb", "NTWLSN", "m10chi", "M10SbChi")
with_empty_row <- rbind(models[1:3, ], models[NA_integer_, ], models[4:10, ])

files <- list(
    list(name = "r_write_csv_default", write = function(f) write.csv(models, f)),
    list(name = "r_write_csv2_default", write = function(f) write.csv2(models, f)),
    list(name = "r_write_csv_other_case",
         write = function(f) write.csv(other_case, f, row.names = FALSE)),
    list(name = "r_write_csv_empty_row",
         write = function(f) write.csv(with_empty_row, f, row.names = FALSE, na = "")),
    list(name = "r_fwrite", write = function(f) fwrite(models, f)),
    list(name = "r_fwrite_semicolon", write = function(f) fwrite(models, f, sep = ";", dec = ",")),
    list(name = "r_readr_write_csv", write = function(f) write_csv(models, f)),
    list(name = "r_readr_write_csv2", write = function(f) write_csv2(models, f))
)

# ---------------------------------------------------------------- what nestry-cli answers

request_columns <- c("test", "program", "BCHI", "BDF", "NCHI", "NDF", "BSBCHI", "NSBCHI",
                     "NTWLSB", "NTWLSN", "M10CHI", "M10SBCHI", "M10NTWLS")
result_columns <- c("RCHIText", "RDFText", "RPText", "BSText", "NSText", "M10SText",
                    "RSBCHIText", "Warn", "message")

# A mask of '#' places before the point and d '0' places after it: no 0 before the point.
masked <- function(x, d) {
    if (is.nan(x)) return("NaN")
    if (is.infinite(x)) return(if (x > 0) "Inf" else "-Inf")
    sub("^(-?)0\\.", "\\1.", sprintf(paste0("%.", d, "f"), x))
}
# The probability: up to four decimals, no trailing zeros, held between .0001 and .9999.
probability <- function(x, df) {
    if (is.nan(x) || x < 0 || is.infinite(x)) return("NaN")
    p <- min(max(pchisq(x, df, lower.tail = FALSE), 1e-4), 0.9999)
    sub("^0", "", sub("0+$", "", sprintf("%.4f", p)))
}

# The results of one row, or its refusal, from the texts of its cells.
answer <- function(cell, line, decimal) {
    number <- function(name) as.numeric(chartr(decimal, ".", cell(name)))
    missing <- function(name) cell(name) == ""
    refused <- function(message) {
        c(rep("", 7), "false", paste0("line ", line, ": ", message))
    }
    test <- cell("test")
    program <- cell("program")
    b <- number("BCHI")
    n <- number("NCHI")
    if (n < b) return(refused(paste("NCHI", cell("NCHI"), "is below BCHI", cell("BCHI"))))
    rdf <- number("NDF") - number("BDF")
    texts <- c(RCHIText = masked(n - b, 3), RDFText = format(rdf, scientific = FALSE),
               RPText = "", BSText = "", NSText = "", M10SText = "", RSBCHIText = "")
    if (test == "ml") {
        texts["RPText"] <- probability(n - b, rdf)
        return(c(texts, "false", ""))
    }
    lisrel <- program == "lisrel"
    if (test == "sb" && missing("BSBCHI")) {
        return(refused(paste("BSBCHI is missing:",
                             "Please enter the SB chi-square value of the baseline model")))
    }
    ns <- (if (lisrel) number("NTWLSN") else n) / number("NSBCHI")
    if (!missing("BSBCHI")) {
        bs <- (if (lisrel) number("NTWLSB") else b) / number("BSBCHI")
        texts["BSText"] <- masked(bs, 5)
    }
    if (test == "sb2010") {
        if (number("M10CHI") < b) {
            return(refused(paste0("M10CHI ", cell("M10CHI"), " is below BCHI ", cell("BCHI"),
                                  ": M10 is the baseline model at the nested model's ",
                                  "estimates, which cannot fit it better than its own")))
        }
        m10s <- number("M10CHI") / number("M10SBCHI")
        texts["M10SText"] <- masked(m10s, 5)
        baseline_term <- number("BDF") * m10s
    } else {
        baseline_term <- number("BDF") * bs
    }
    scaled <- (n - b) / ((number("NDF") * ns - baseline_term) / rdf)
    texts["NSText"] <- masked(ns, 5)
    texts["RSBCHIText"] <- masked(scaled, 3)
    texts["RPText"] <- probability(scaled, rdf)
    c(texts, if (scaled < 0) "true" else "false", "")
}

# A field as nestry-cli writes it: quoted where it holds the separator, a quote or a line end.
field <- function(text, sep) {
    if (grepl(paste0("[", sep, "\"\r\n]"), text)) paste0("\"", gsub("\"", "\"\"", text), "\"")
    else text
}

expected <- function(path, sep, decimal) {
    cells <- read.table(path, sep = sep, quote = "\"", colClasses = "character",
                        na.strings = character(0), header = FALSE, comment.char = "",
                        check.names = FALSE, strip.white = FALSE)
    header <- unlist(cells[1, ])
    rows <- cells[-1, , drop = FALSE]
    # A request's column is found by its name in any case; the others are kept, each before
    # the request column that follows it, or after them all.
    request_at <- match(tolower(request_columns), tolower(header))
    kept <- which(is.na(match(tolower(header), tolower(request_columns))))
    anchor <- sapply(kept, function(i) {
        after <- which(!is.na(match(tolower(header), tolower(request_columns))) &
                       seq_along(header) > i)
        if (length(after) == 0) length(request_columns) + 1
        else match(tolower(header[after[1]]), tolower(request_columns))
    })
    written <- integer(0)
    for (c in seq_along(request_columns)) {
        written <- c(written, kept[anchor == c], request_at[c])
    }
    written <- c(written, kept[anchor == length(request_columns) + 1])
    names_out <- ifelse(is.na(written), "",
                        ifelse(written %in% request_at,
                               request_columns[match(written, request_at)], header[written]))
    names_out[is.na(written)] <- request_columns[is.na(request_at)]

    out <- paste(c(sapply(names_out, field, sep = sep), result_columns), collapse = sep)
    refused_lines <- integer(0)
    answered <- 0
    for (r in seq_len(nrow(rows))) {
        row <- unlist(rows[r, ])
        line <- r + 1
        if (all(row == "" | row == "NA")) next  # an empty row gives none
        answered <- answered + 1
        cell <- function(name) {
            at <- request_at[match(name, request_columns)]
            if (is.na(at) || row[at] == "NA") "" else row[at]
        }
        results <- answer(cell, line, decimal)
        results[1:7] <- chartr(".", decimal, results[1:7])
        if (results[9] != "") refused_lines <- c(refused_lines, line)
        echo <- ifelse(is.na(written), "", row[written])
        out <- c(out, paste(c(sapply(echo, field, sep = sep), results[1:8],
                              field(results[9], sep)), collapse = sep))
    }
    err <- if (length(refused_lines) == 0) character(0) else
        sprintf("nestry-cli: %d of %d rows refused (%s %s)", length(refused_lines), answered,
                if (length(refused_lines) == 1) "line" else "lines",
                paste(refused_lines, collapse = ", "))
    list(out = out, err = err)
}

for (f in files) {
    path <- paste0(f$name, ".csv")
    f$write(path)
    semicolon <- grepl(";", readLines(path, n = 1)) && !grepl(",", readLines(path, n = 1))
    e <- expected(path, if (semicolon) ";" else ",", if (semicolon) "," else ".")
    writeLines(e$out, paste0(f$name, ".out"))
    writeLines(e$err, paste0(f$name, ".err"))
}
