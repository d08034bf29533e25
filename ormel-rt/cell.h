// A cell that lends its value either to one exclusive borrower or to any number of
// shared readers; breaking that rule is fatal.
#pragma once

#include <utility>

#include "ormel-rt/fatal.h"

namespace ormel {

template <typename T>
class BorrowCell {
public:
    template <typename... A>
    explicit BorrowCell(A&&... args) : value_(std::forward<A>(args)...) {}
    BorrowCell(const BorrowCell&) = delete;
    BorrowCell& operator=(const BorrowCell&) = delete;

    template <bool Exclusive>
    class Guard {
    public:
        explicit Guard(BorrowCell& cell) : cell_(&cell) {}
        Guard(Guard&& o) noexcept : cell_(o.cell_) { o.cell_ = nullptr; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { release(); }
        void release() {
            if (!cell_)
                return;
            if constexpr (Exclusive)
                cell_->state_ = 0;
            else
                --cell_->state_;
            cell_ = nullptr;
        }
        using Ref = std::conditional_t<Exclusive, T&, const T&>;
        using Ptr = std::conditional_t<Exclusive, T*, const T*>;
        Ref operator*() const { return cell_->value_; }
        Ptr operator->() const { return &cell_->value_; }

    private:
        BorrowCell* cell_;
    };
    using Borrow = Guard<true>;
    using SharedBorrow = Guard<false>;

    // Takes the value exclusively; fatal when it is lent out in any way.
    Borrow borrow(SourcePlace place = SourcePlace::here()) {
        if (state_ != 0)
            fatal_stop("already borrowed", place);
        state_ = -1;
        return Borrow(*this);
    }
    // Takes a shared view; fatal while an exclusive borrow is held.
    SharedBorrow borrow_shared(SourcePlace place = SourcePlace::here()) {
        if (state_ < 0)
            fatal_stop("already mutably borrowed", place);
        ++state_;
        return SharedBorrow(*this);
    }
    bool is_borrowed() const { return state_ != 0; }
    bool is_borrowed_exclusively() const { return state_ < 0; }

private:
    T value_;
    int state_ = 0; // -1 exclusive, 0 free, n > 0 shared readers
};

} // namespace ormel
