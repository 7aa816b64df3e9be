// Stands in for the player's message boxes in tests: keeps every box shown (its number, and the
// whole box) and answers the questions, first from a planned list, then with one fixed answer.
// A box that asks nothing is always closed with false.
#pragma once

#include "player/core/DlgError.h"

#include <QList>
#include <QVector>

#include <deque>

class AnsweringPresenter final : public DlgErrorPresenter {
public:
    explicit AnsweringPresenter(bool answer = true)
        : answer(answer)
    {
    }

    bool present(const DlgError::Shown& box) override
    {
        shown << box.number;
        boxes.push_back(box);
        if (box.kind != DlgError::Box::Question)
            return false;
        if (answers.empty())
            return answer;
        const bool planned = answers.front();
        answers.pop_front();
        return planned;
    }
    bool hasMessage(int number) const { return shown.contains(number); }

    QList<int> shown; // the number of each box, in order
    QVector<DlgError::Shown> boxes;
    bool answer; // to every question once the planned answers are used up
    std::deque<bool> answers;
};
