// A cell that lends its value to one borrower at a time; a nested borrow is fatal.
#pragma once

#include <utility>

#include "ormel-rt/fatal.h"

namespace ormel {

template <typename T>
class BorrowCell {
public:
    template <typename... A>
    explicit BorrowCell(A&&... args) : value_(std::forward<A>(args)...) {}

    class Borrow {
    public:
        explicit Borrow(BorrowCell& cell) : cell_(&cell) {}
        Borrow(Borrow&& o) : cell_(o.cell_) { o.cell_ = nullptr; }
        Borrow(const Borrow&) = delete;
        Borrow& operator=(const Borrow&) = delete;
        ~Borrow() {
            if (cell_)
                cell_->borrowed_ = false;
        }
        T& operator*() const { return cell_->value_; }
        T* operator->() const { return &cell_->value_; }

    private:
        BorrowCell* cell_;
    };

    // Takes the value exclusively; fatal when it is already lent out.
    Borrow borrow(SourcePlace place = SourcePlace::here()) {
        if (borrowed_)
            fatal_stop("already borrowed: BorrowMutError", place);
        borrowed_ = true;
        return Borrow(*this);
    }
    // Like borrow, but answers false instead of stopping when the value is lent out.
    bool is_borrowed() const { return borrowed_; }

private:
    T value_;
    bool borrowed_ = false;
};

} // namespace ormel
