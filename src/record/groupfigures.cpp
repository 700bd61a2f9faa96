/*
 * Reduces a list of records to the numbers of the group. The finished self tests are cut down to
 * one per code and put in order of start time, and every later figure is computed from that same
 * selection. The statistics work on plain vectors and give NaN where a value is undefined, so
 * callers need no separate error path. The respondents keep pointers into the list passed in, so
 * that list must outlive the result and stay unchanged.
 */
#include "groupfigures.h"

#include "recordscores.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace Group {
namespace {

// Divides by n - 1, so a single value gives NaN rather than 0. For 2 and 4 the mean is 3, the
// squares add up to 2, and the variance is 2 / 1 = 2.
double variance(const std::vector<double> &values)
{
    const double n = double(values.size());
    if (n < 2)
        return std::nan("");
    double mean = 0;
    for (const double v : values)
        mean += v;
    mean /= n;
    double sum = 0;
    for (const double v : values)
        sum += (v - mean) * (v - mean);
    return sum / (n - 1);
}

// Expects x and y of equal length. The sums are not divided by n because that factor cancels in
// the quotient. A constant column would divide by zero and gives NaN instead.
double correlation(const std::vector<double> &x, const std::vector<double> &y)
{
    const double n = double(x.size());
    double mx = 0, my = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    if (sxx <= 0 || syy <= 0)
        return std::nan("");
    return sxy / std::sqrt(sxx * syy);
}

std::vector<double> column(const std::vector<std::vector<int>> &rows, size_t c)
{
    std::vector<double> values;
    values.reserve(rows.size());
    for (const auto &row : rows)
        values.push_back(row[c]);
    return values;
}

} // namespace

// A bound belongs to the band above it: 29.9 falls in band 0 and 30 in band 1. A score of 100
// computes to 8, and the clamp puts it in the last band, 7.
int bandOf(double score)
{
    return std::clamp(int(std::floor((score - 20) / 10)), 0, Bands - 1);
}

// Rows 1 1, 2 2 and 3 3 have item variances 1 + 1 = 2 and totals 2, 4, 6 with variance 4, so alpha
// is 2 / 1 * (1 - 2 / 4) = 1.
double cronbachAlpha(const std::vector<std::vector<int>> &rows)
{
    if (rows.size() < 2 || rows.front().size() < 2)
        return std::nan("");
    const size_t k = rows.front().size();
    double itemVariances = 0;
    for (size_t c = 0; c < k; ++c)
        itemVariances += variance(column(rows, c));
    std::vector<double> totals;
    for (const auto &row : rows) {
        double total = 0;
        for (const int v : row)
            total += v;
        totals.push_back(total);
    }
    const double totalVariance = variance(totals);
    // Written as a negation so that a NaN variance is caught as well as zero.
    if (!(totalVariance > 0))
        return std::nan("");
    return double(k) / double(k - 1) * (1 - itemVariances / totalVariance);
}

// The item itself is left out of the sum, because it would correlate with its own share and raise
// the result.
std::vector<double> correctedItemTotal(const std::vector<std::vector<int>> &rows)
{
    std::vector<double> result;
    if (rows.empty())
        return result;
    const size_t k = rows.front().size();
    for (size_t c = 0; c < k; ++c) {
        std::vector<double> rest;
        for (const auto &row : rows) {
            double sum = 0;
            for (size_t other = 0; other < k; ++other)
                sum += other == c ? 0 : row[other];
            rest.push_back(sum);
        }
        result.push_back(correlation(column(rows, c), rest));
    }
    return result;
}

Figures figures(const QList<Record> &records)
{
    Figures result;
    // Holds positions in tests, not pointers, so a newer test can replace an older one in place.
    // The sort below makes these positions stale; don't use them after it.
    QHash<QString, qsizetype> newest;
    QList<const Record *> tests;
    for (const Record &record : records) {
        if (record.form != QLatin1String("self") || !isFinished(record))
            continue;
        const auto found = newest.constFind(record.code);
        if (found == newest.constEnd()) {
            newest.insert(record.code, tests.size());
            tests << &record;
            continue;
        }
        // One of the two tests drops out whichever is newer, so three tests of one code count 2
        // here. On equal start times the one later in the list wins.
        ++result.earlierTests;
        if (record.startTime().toMSecsSinceEpoch() >= tests[*found]->startTime().toMSecsSinceEpoch())
            tests[*found] = &record;
    }
    std::stable_sort(tests.begin(), tests.end(), [](const Record *a, const Record *b) {
        return a->startTime().toMSecsSinceEpoch() < b->startTime().toMSecsSinceEpoch();
    });
    for (const Record *test : std::as_const(tests))
        result.respondents << Respondent{test, test->scores, Cautions::find(*test)};
    // Leaves the spreads at NaN; below, the mean would divide by zero and min_element would have
    // no element to point to.
    if (tests.isEmpty())
        return result;

    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        Spread &spread = result.quadrants[quadrant];
        std::vector<double> scores;
        for (const Respondent &respondent : std::as_const(result.respondents)) {
            const double score = respondent.scores[quadrant];
            scores.push_back(score);
            ++spread.bands[bandOf(score)];
        }
        double sum = 0;
        for (const double score : scores)
            sum += score;
        spread.mean = sum / scores.size();
        spread.deviation = std::sqrt(variance(scores));
        spread.lowest = *std::min_element(scores.begin(), scores.end());
        spread.highest = *std::max_element(scores.begin(), scores.end());
    }

    result.means = Feedback::profileOf(tests);
    result.priorities = Feedback::priorities(result.means);

    result.consistencyShown = tests.size() >= RespondentsForConsistency;
    if (!result.consistencyShown)
        return result;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const std::vector<int> &items = quadrantItems()[quadrant];
        std::vector<std::vector<int>> rows;
        rows.reserve(tests.size());
        for (const Record *test : std::as_const(tests)) {
            // The answers follow the order of items, so column i of rows, and with it
            // correlations[i], belongs to items[i].
            std::vector<int> row;
            for (const int item : items)
                row.push_back(test->answer(item));
            rows.push_back(std::move(row));
        }
        Consistency &consistency = result.consistency[quadrant];
        consistency.alpha = cronbachAlpha(rows);
        const std::vector<double> correlations = correctedItemTotal(rows);
        for (size_t i = 0; i < items.size(); ++i)
            consistency.items.push_back({items[i], correlations[i]});
    }
    return result;
}

} // namespace Group
