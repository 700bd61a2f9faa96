/*
 * Marks all 87 items unanswered again.
 */
#include "results.h"

void ResultTable::clearAnswers()
{
    // By reference, since clearing copies would leave the table unchanged.
    for (ResultEntry &entry : m_entries)
        entry.answer = 0;
}
