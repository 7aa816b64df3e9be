// The text of a laid-out structured page, line by line, for dumps and checks: each line's
// characters, ruby after its base as 漢字《かんじ》, a split word's hyphen, a rule as "――" and an
// object as "□". UI thread.
#pragma once

#include <QString>
#include <QStringList>

struct PagingState;

QStringList pageLineTexts(const PagingState& state);
