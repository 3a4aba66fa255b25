#!/usr/bin/env Rscript
# Reference pairs for the strictly positive scaled difference test of Satorra and Bentler (2010).
#
# Fits nested model pairs with lavaan (estimator "MLM", so the scaled statistic is the
# Satorra-Bentler one) on lavaan's bundled data sets and on simulated non-normal data with fixed
# seeds, reads the chi-squares a user would read off the printout, and writes sb2010.txt next to
# this script. The columns are described in the header that the script writes (see write_file()).
#
# Per pair:
#   m1   the baseline (less restricted) model: T1, T1sb, d1
#   m0   the nested (more restricted) model: T0, T0sb, d0 > d1
#   M10  the baseline model evaluated at the final estimates of m0: T10, T10sb
#   c0 = T0 / T0sb, c10 = T10 / T10sb, cd = (d0 c0 - d1 c10) / (d0 - d1),
#   statistic (T0 - T1) / cd on d0 - d1 df, p its upper tail.
#
# M10 is built as a user of an SEM program builds it: the baseline model run again with the
# nested model's estimates as start values and no iterations, here
#   cfa/sem(<baseline syntax and options>, start = m0, optim.method = "none",
#           optim.force.converged = TRUE)
# start = m0 takes the estimate of every parameter that m0's table shares with the baseline's
# (matched by name, group by group); "none" skips the optimiser and the forced convergence lets
# lavaan compute both chi-squares at those values. (do.fit = FALSE computes no test at all, and
# control = list(iter.max = 0) leaves the model unconverged, so fitMeasures() refuses it.)
# lavTestLRT(method = "satorra.bentler.2010") builds its M10 in lav_test_diff_m10(): the
# baseline's parameter table, extended to every parameter of its matrices, with the full table of
# m0 as start values, optim.method "none" and optim.force.converged TRUE, on the baseline's data
# and options. The two agree when every free parameter of the baseline model appears in m0's table
# (a restriction written as a fixed value or an equality label rather than left out): a parameter
# that m0 leaves out would get lavaan's default start value at the user level but m0's implied 0
# inside lavaan (harmless for covariances, whose default start is 0, but not for loadings). Every
# nested model below states its restrictions, and the script checks for each pair that its M10
# gives the same T10, T10sb and df as lavaan's internal M10 (to 1e-9).
#
# The values are written twice:
#   printed  three decimals, as lavaan's summary, EQS and Mplus print chi-squares. The expected
#            texts beside them are computed here from those printed values by the formula above,
#            in the order of operations of the engine; they are what a user typing the printout
#            sees. Three decimals do not always fix the fourth decimal of p or the third of the
#            statistic: a difference of scaling factors can magnify the rounding of the inputs.
#   full     ten decimals. The expected texts beside them are lavaan's own statistic and p, so a
#            test on these columns checks agreement with lavaan to the digits the results show.
#            Ten decimals keep the formula within 1e-6 of lavaan's statistic (checked) without the
#            last digits of the optimiser, which vary with the BLAS build.
# Texts follow the result masks: statistic "######.000" (no digit before the point below 1),
# p ".####" held between .0001 and .9999, no leading zero, trailing zeros dropped.
#
# The script stops when: a model does not converge or warns; T0 < T1; the M10 built as above
# differs from lavaan's internal one; the formula from the written full values differs from
# lavaan's statistic by more than 1e-6 or gives another text; a statistic or p lies within 1e-9 of
# a rounding edge of its text (where the text would hinge on the last bits of a double); lavaan's
# 2001 statistic differs from the formula (or lavaan returns none while the correction is not
# negative).
#
# The 2001 columns are the scaled difference of Satorra and Bentler (2001) from the same values,
# cd1 = (d0 c0 - d1 c1) / (d0 - d1) with c1 = T1 / T1sb: the formula (NaN when it divides
# zero by zero) and lavaan's lavTestLRT(method = "satorra.bentler.2001") statistic, which is NA
# when its correction is negative (lavaan warns "scaling factor is negative").
#
# Saturated baseline (d1 = 0): lavaan gives no 2010 statistic. Its M10 has df 0, for which the
# Satorra-Bentler scaling factor is NA, and d1 * NA is NA. The printed T10sb of such a model equals
# T10 (lavaan does not scale a test with no df), so the formula gets c10 = 1 and d1 * c10 = 0;
# cd = c0 and the statistic is T0sb, the 2001 statistic, which lavaan computes with c1 set to 1.
# For these pairs the reference is lavaan's 2001 statistic (column source "lrt2001"); the formula
# reproduces it (checked). The 2001 formula itself gives NaN there (c1 = 0 / 0).
#
# lavaan has no NTWLS chi-square, so the pairs cover EQS and Mplus values only. "eqs" pairs are
# fitted with mimic = "EQS" (chi-squares on N - 1), "mplus" pairs with mimic = "Mplus" (on N, and
# with lavaan's "Mplus variant" of the correction, whose information matrix comes from the sample
# moments: the scaling factors differ, so the two programs' statistics differ by more than N - 1
# against N, most where d0 - d1 is 1).
#
# Usage: Rscript make_sb2010.R   (writes sb2010.txt next to this script; tested with R 4.2.2 and
#        lavaan 0.6.14 from Debian's r-cran-lavaan)

suppressPackageStartupMessages(library(lavaan))
RNGkind("Mersenne-Twister", "Inversion", "Rejection")

script_dir <- function() {
    arg <- grep("^--file=", commandArgs(trailingOnly = FALSE), value = TRUE)
    if (length(arg) == 0L) {
        return(getwd())
    }
    dirname(normalizePath(sub("^--file=", "", arg[1L])))
}

# ---------------------------------------------------------------- models and data

HS <- HolzingerSwineford1939
PD <- PoliticalDemocracy

hs3 <- "
  visual  =~ x1 + x2 + x3
  textual =~ x4 + x5 + x6
  speed   =~ x7 + x8 + x9"

pd_measure <- "
  ind60 =~ x1 + x2 + x3
  dem60 =~ y1 + y2 + y3 + y4
  dem65 =~ y5 + y6 + y7 + y8"
pd_measure_eq <- "
  ind60 =~ x1 + x2 + x3
  dem60 =~ y1 + a*y2 + b*y3 + c*y4
  dem65 =~ y5 + a*y6 + b*y7 + c*y8"
pd_regressions <- "
  dem60 ~ ind60
  dem65 ~ ind60 + dem60"
pd_residuals <- "
  y1 ~~ y5
  y2 ~~ y4 + y6
  y3 ~~ y7
  y4 ~~ y8
  y6 ~~ y8"
pd_residuals_zero <- "
  y1 ~~ 0*y5
  y2 ~~ 0*y4 + 0*y6
  y3 ~~ 0*y7
  y4 ~~ 0*y8
  y6 ~~ 0*y8"

# Two correlated factors with four indicators each, the population of the simulated data.
two_factor_pop <- "
  f1 =~ 0.8*y1 + 0.7*y2 + 0.6*y3 + 0.5*y4
  f2 =~ 0.8*y5 + 0.7*y6 + 0.6*y7 + 0.5*y8
  f1 ~~ 0.3*f2"
two_factor <- "
  f1 =~ y1 + y2 + y3 + y4
  f2 =~ y5 + y6 + y7 + y8"
path_pop <- "
  y ~ 0.4*x1 + 0.2*x2 + 0.0*x3
  x1 ~~ 0.3*x2"

# Strongly non-normal data (Vale-Maurelli: skewness 2, kurtosis 8) from lavaan's own generator.
two_factor_data <- function(seed, n) {
    simulateData(two_factor_pop, sample.nobs = n, skewness = 2, kurtosis = 8, seed = seed)
}

pair <- function(name, data, m1, m0, fit = "cfa", args1 = list(), args0 = args1) {
    list(name = name, data = data, m1 = m1, m0 = m0, fit = fit, args1 = args1, args0 = args0)
}

school <- list(group = "school", group.equal = "loadings")

pairs <- list(
    # Holzinger and Swineford (1939), N = 301.
    pair("hs-equal-loadings", HS, hs3, "
      visual  =~ x1 + a*x2 + a*x3
      textual =~ x4 + b*x5 + b*x6
      speed   =~ x7 + c*x8 + c*x9"),
    pair("hs-orthogonal", HS, hs3, paste(hs3, "
      visual ~~ 0*textual + 0*speed
      textual ~~ 0*speed")),
    pair("hs-residual", HS, paste(hs3, "\n  x7 ~~ x8"), paste(hs3, "\n  x7 ~~ 0*x8")),
    # A cross-loading fixed at 0: left out of the nested model, it would start M10 at lavaan's
    # default loading instead of 0 (T10 101.330 against T0 85.022 with mimic = "EQS").
    pair("hs-cross-loading", HS, paste(hs3, "\n  visual =~ x9"), paste(hs3, "\n  visual =~ 0*x9")),
    pair("hs-one-loading", HS, hs3, "
      visual  =~ x1 + a*x2 + a*x3
      textual =~ x4 + a*x5 + a*x6
      speed   =~ x7 + a*x8 + a*x9"),
    # Two schools: configural against metric, and metric against scalar invariance (group.equal
    # always given: mimic = "Mplus" would otherwise default to scalar invariance). The scalar
    # model frees the latent means of the second school, which the metric model fixes at 0; M10
    # takes the common intercepts with those means still 0, so T10 lies far above T0 (by 85).
    # lavaan's own M10 does the same. The pair shows that the numerator is T0 - T1, not T10 - T1.
    pair("hs-metric", HS, hs3, hs3, args1 = list(group = "school", group.equal = "none"),
         args0 = school),
    pair("hs-scalar", HS, hs3, hs3, args1 = school,
         args0 = list(group = "school", group.equal = c("loadings", "intercepts"))),
    # Saturated baseline (d1 = 0).
    pair("hs-saturated", HS, "x1 ~ x2 + x3 + x4", "x1 ~ x2 + 0*x3 + 0*x4", fit = "sem"),

    # Bollen's political democracy data, N = 75.
    pair("pd-residuals", PD, paste(pd_measure, pd_regressions, pd_residuals),
         paste(pd_measure, pd_regressions, pd_residuals_zero), fit = "sem"),
    pair("pd-equal-loadings", PD, paste(pd_measure, pd_regressions, pd_residuals),
         paste(pd_measure_eq, pd_regressions, pd_residuals), fit = "sem"),
    pair("pd-path", PD, paste(pd_measure, pd_regressions, pd_residuals),
         paste(pd_measure, "
           dem60 ~ ind60
           dem65 ~ 0*ind60 + dem60", pd_residuals), fit = "sem"),
    pair("pd-saturated", PD, "y1 ~ x1 + x2 + x3", "y1 ~ x1 + 0*x2 + 0*x3", fit = "sem"),

    # Simulated non-normal data, seeds chosen by trying many. With mimic = "EQS" the 2001
    # correction of seeds 6, 71, 140 and 142 is negative and that of seed 38 near zero (a 2001
    # statistic of 162.818 against 2.083); the 2010 statistic is sound in all.
    pair("sim-orthogonal-6", two_factor_data(6, 100), two_factor,
         paste(two_factor, "\n  f1 ~~ 0*f2")),
    pair("sim-orthogonal-71", two_factor_data(71, 100), two_factor,
         paste(two_factor, "\n  f1 ~~ 0*f2")),
    pair("sim-orthogonal-38", two_factor_data(38, 60), two_factor,
         paste(two_factor, "\n  f1 ~~ 0*f2")),
    pair("sim-equal-loadings-140", two_factor_data(140, 60), two_factor, "
      f1 =~ y1 + a*y2 + a*y3 + y4
      f2 =~ y5 + y6 + y7 + y8"),
    pair("sim-cross-equal-142", two_factor_data(142, 60), two_factor, "
      f1 =~ y1 + y2 + y3 + a*y4
      f2 =~ y5 + y6 + y7 + a*y8"),
    # Normal data, N = 500: the two tests nearly agree.
    pair("sim-equal-loadings-1", simulateData(two_factor_pop, sample.nobs = 500, seed = 1),
         two_factor, "
      f1 =~ y1 + a*y2 + a*y3 + a*y4
      f2 =~ y5 + b*y6 + b*y7 + b*y8"),
    # A saturated regression on skewed data (d1 = 0).
    pair("sim-saturated",
         simulateData(path_pop, sample.nobs = 150, skewness = 1.5, kurtosis = 6, seed = 3),
         "y ~ x1 + x2 + x3", "y ~ x1 + 0*x2 + 0*x3", fit = "sem")
)

programs <- c(eqs = "EQS", mplus = "Mplus")

# ---------------------------------------------------------------- fitting

# Any warning while fitting is an error: the references take only clean, converged fits.
fit_model <- function(kind, model, data, mimic, args) {
    withCallingHandlers(
        do.call(kind, c(list(model = model, data = data, estimator = "MLM", mimic = mimic), args)),
        warning = function(w) stop("lavaan warned: ", conditionMessage(w), call. = FALSE))
}

fm <- function(fit) {
    v <- fitMeasures(fit, c("chisq", "chisq.scaled", "df", "ntotal"))
    list(T = unname(v["chisq"]), Tsb = unname(v["chisq.scaled"]), df = as.integer(v["df"]),
         n = as.integer(v["ntotal"]))
}

# Runs lavTestLRT and returns the statistic and p of the difference; lavaan's 2001 method warns
# and returns NA when its correction is negative, which is expected there and only there.
lrt <- function(m1, m0, method) {
    negative <- FALSE
    out <- withCallingHandlers(
        lavTestLRT(m1, m0, method = method),
        warning = function(w) {
            if (method == "satorra.bentler.2001" &&
                grepl("scaling factor is negative", conditionMessage(w))) {
                negative <<- TRUE
                invokeRestart("muffleWarning")
            }
            stop("lavTestLRT warned: ", conditionMessage(w), call. = FALSE)
        })
    list(stat = out[2L, "Chisq diff"], p = out[2L, "Pr(>Chisq)"], negative = negative)
}

# ---------------------------------------------------------------- formulas and texts

# In the order of operations of the engine.
sb2010 <- function(T1, d1, T0, T0sb, d0, T10, T10sb) {
    c0 <- T0 / T0sb
    c10 <- T10 / T10sb
    a <- d0 * c0
    b <- d1 * c10
    cd <- (a - b) / (d0 - d1)
    (T0 - T1) / cd
}

# The 2001 test is the 2010 formula with the baseline model standing in for M10.
sb2001 <- function(T1, T1sb, d1, T0, T0sb, d0) {
    sb2010(T1, d1, T0, T0sb, d0, T1, T1sb)
}

upper_tail <- function(x, df) pchisq(x, df, lower.tail = FALSE)

stat_text <- function(x) sub("^0\\.", ".", sprintf("%.3f", x))

p_text <- function(p) {
    p <- min(max(p, 1e-4), 0.9999)
    sub("\\.?0+$", "", sub("^0", "", sprintf("%.4f", p)))
}

# Distance (in the value's units) to the nearest rounding edge of its text.
edge_distance <- function(x, places) {
    scaled <- x * 10^places
    abs(scaled - floor(scaled) - 0.5) / 10^places
}

p_edge_distance <- function(p) edge_distance(min(max(p, 1e-4), 0.9999), 4)

check_edges <- function(id, stat, p) {
    if (edge_distance(stat, 3) < 1e-9 || p_edge_distance(p) < 1e-9) {
        stop(id, ": statistic ", format(stat, digits = 17), " or p ", format(p, digits = 17),
             " lies on a rounding edge of its text", call. = FALSE)
    }
}

printed <- function(x) sprintf("%.3f", x)
full <- function(x) sprintf("%.10f", x)

# ---------------------------------------------------------------- one pair

reference_pair <- function(pr, program) {
    id <- paste(pr$name, program, sep = "/")
    mimic <- programs[[program]]
    m1 <- fit_model(pr$fit, pr$m1, pr$data, mimic, pr$args1)
    m0 <- fit_model(pr$fit, pr$m0, pr$data, mimic, pr$args0)
    # M10 as a user builds it: the baseline model again, started at m0's estimates, no iterations.
    m10 <- fit_model(pr$fit, pr$m1, pr$data, mimic,
                     c(pr$args1, list(start = m0, optim.method = "none",
                                      optim.force.converged = TRUE)))
    b <- fm(m1)
    n <- fm(m0)
    u <- fm(m10)
    if (n$df <= b$df || u$df != b$df) stop(id, ": degrees of freedom ", b$df, " ", n$df, " ", u$df)
    if (n$T < b$T) stop(id, ": the nested model fits better than the baseline model")

    # lavaan's own M10, as lavTestLRT(method = "satorra.bentler.2010") builds it.
    inner <- lavaan:::lav_test_diff_m10(m1, m0, test = TRUE)
    inner_T <- inner@test[[1L]]$stat
    inner_Tsb <- inner@test[[2L]]$stat
    if (inner@test[[1L]]$df != u$df ||
        abs(inner_T - u$T) > 1e-9 * max(1, u$T) || abs(inner_Tsb - u$Tsb) > 1e-9 * max(1, u$Tsb)) {
        stop(id, ": M10 gives ", u$T, " and ", u$Tsb, ", lavaan's internal M10 ", inner_T, " and ",
             inner_Tsb, call. = FALSE)
    }

    r2010 <- lrt(m1, m0, "satorra.bentler.2010")
    r2001 <- lrt(m1, m0, "satorra.bentler.2001")
    df <- n$df - b$df

    # The values as written, read back.
    fv <- as.numeric(full(c(b$T, b$Tsb, n$T, n$Tsb, u$T, u$Tsb)))
    pv <- as.numeric(printed(c(b$T, b$Tsb, n$T, n$Tsb, u$T, u$Tsb)))
    from_full <- sb2010(fv[1], b$df, fv[3], fv[4], n$df, fv[5], fv[6])
    from_printed <- sb2010(pv[1], b$df, pv[3], pv[4], n$df, pv[5], pv[6])
    f2001 <- sb2001(fv[1], fv[2], b$df, fv[3], fv[4], n$df)

    if (b$df == 0L) {
        # lavaan has no 2010 statistic here; its 2001 statistic is the reference (see the header).
        if (!is.na(r2010$stat)) stop(id, ": lavaan gives a 2010 statistic for a saturated baseline")
        ref <- r2001
        source <- "lrt2001"
    } else {
        ref <- r2010
        source <- "lrt2010"
        if (!is.finite(ref$stat) || ref$stat < 0) stop(id, ": lavaan's 2010 statistic is ", ref$stat)
        # lavaan's statistic from its own (full precision) M10 values.
        internal <- sb2010(b$T, b$df, n$T, n$Tsb, n$df, inner_T, inner_Tsb)
        if (abs(internal - ref$stat) > 1e-9 * max(1, ref$stat)) {
            stop(id, ": lavaan's M10 does not give its statistic", call. = FALSE)
        }
    }
    if (abs(from_full - ref$stat) > 1e-6 || stat_text(from_full) != stat_text(ref$stat) ||
        p_text(upper_tail(from_full, df)) != p_text(ref$p)) {
        stop(id, ": the formula gives ", from_full, ", lavaan ", ref$stat, call. = FALSE)
    }
    check_edges(id, ref$stat, ref$p)
    check_edges(paste(id, "(full values)"), from_full, upper_tail(from_full, df))
    check_edges(paste(id, "(printed values)"), from_printed, upper_tail(from_printed, df))

    if (r2001$negative) {
        if (b$df == 0L || f2001 >= 0) {
            stop(id, ": lavaan's 2001 correction is negative, the formula's is not", call. = FALSE)
        }
    } else if (b$df > 0L && abs(f2001 - r2001$stat) > 1e-6 * max(1, abs(r2001$stat))) {
        stop(id, ": the 2001 formula gives ", f2001, ", lavaan ", r2001$stat, call. = FALSE)
    }

    p_printed <- upper_tail(from_printed, df)
    list(
        line = paste(
            pr$name, program, b$n, b$df, n$df,
            paste(printed(c(b$T, b$Tsb, n$T, n$Tsb, u$T, u$Tsb)), collapse = " "),
            stat_text(from_printed), p_text(p_printed),
            paste(full(c(b$T, b$Tsb, n$T, n$Tsb, u$T, u$Tsb)), collapse = " "),
            full(ref$stat), sprintf("%.10g", ref$p), stat_text(ref$stat), p_text(ref$p), source,
            if (is.nan(f2001)) "NaN" else full(f2001),
            if (is.na(r2001$stat)) "NA" else full(r2001$stat)),
        same_printed = stat_text(from_printed) == stat_text(ref$stat) &&
            p_text(p_printed) == p_text(ref$p),
        id = id, ref = ref, f2001 = f2001, T10_vs_T0 = u$T - n$T)
}

# ---------------------------------------------------------------- output

write_file <- function(path, rows) {
    header <- c(
        sprintf("# Satorra-Bentler (2010) scaled differences: lavaan %s, R %s.%s, estimator MLM; see make_sb2010.R",
                packageVersion("lavaan"), R.version$major, R.version$minor),
        "# Regenerate: Rscript make_sb2010.R (writes this file, byte for byte the same)",
        "# One pair per line; baseline model m1 (df d1), nested model m0 (df d0 > d1), M10 = m1 at m0's estimates:",
        "#  1 name  2 program (eqs: mimic EQS, N - 1; mplus: mimic Mplus, N)  3 N  4 d1  5 d0",
        "#  6-11  printed (3 decimals): T1 T1sb T0 T0sb T10 T10sb (ML and SB chi-squares of m1, m0, M10)",
        "#  12 13 statistic and p texts of the 2010 test from the printed values (formula, in R)",
        "#  14-19 full (10 decimals): T1 T1sb T0 T0sb T10 T10sb",
        "#  20 21 reference statistic (10 decimals) and p (10 significant digits)",
        "#  22 23 their texts (\"######.000\", \".####\" held to .0001-.9999); the full values give these",
        "#  24 source of the reference: lrt2010 = lavTestLRT(m1, m0, method = \"satorra.bentler.2010\");",
        "#     lrt2001 = its 2001 method, for d1 = 0, where lavaan gives no 2010 statistic (NA)",
        "#     and the 2010 formula reduces to the 2001 statistic T0sb",
        "#  25 2001 scaled difference from the full values: (T0 - T1) / ((d0 T0/T0sb - d1 T1/T1sb) / (d0 - d1));",
        "#     NaN for d1 = 0 (0 / 0); negative where the 2001 correction is negative",
        "#  26 lavTestLRT(method = \"satorra.bentler.2001\") statistic; NA where lavaan finds its correction negative",
        "# Agreement with lavaan: columns 4, 5 and 14-19 give the texts of 22 and 23. Columns 6-13 are what a user",
        "# typing the printout gets: three decimals do not always fix the last digit of lavaan's texts.")
    writeLines(c(header, vapply(rows, `[[`, "", "line")), path)
}

rows <- list()
for (pr in pairs) {
    for (program in names(programs)) {
        rows[[length(rows) + 1L]] <- reference_pair(pr, program)
    }
}
path <- file.path(script_dir(), "sb2010.txt")
write_file(path, rows)

cat(sprintf("%d pairs written to %s\n", length(rows), path))
for (r in rows) {
    cat(sprintf("%-32s 2010 %10.3f p %-6s 2001 %12.3f%s%s\n",
                r$id, r$ref$stat, p_text(r$ref$p), r$f2001,
                if (r$same_printed) "" else "  (printed values give other texts)",
                if (abs(r$T10_vs_T0) > 1e-6) sprintf("  T10 - T0 = %.3f", r$T10_vs_T0) else ""))
}
