// An owning, move-only callable for callbacks the framework keeps (action
// handlers, hooks, timed tasks). No exceptions, no RTTI: one heap object with a
// virtual call and destructor, so the owner controls exactly when it is destroyed.
#pragma once

#include <type_traits>
#include <utility>

namespace ormel {

template <typename Sig>
class Callable;

template <typename R, typename... A>
class Callable<R(A...)> {
public:
    Callable() = default;
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callable>>>
    Callable(F&& f) : impl_(new Impl<std::decay_t<F>>(std::forward<F>(f))) {}
    Callable(Callable&& o) noexcept : impl_(o.impl_) { o.impl_ = nullptr; }
    Callable& operator=(Callable&& o) noexcept {
        if (this != &o) {
            reset();
            impl_ = o.impl_;
            o.impl_ = nullptr;
        }
        return *this;
    }
    Callable(const Callable&) = delete;
    Callable& operator=(const Callable&) = delete;
    ~Callable() { reset(); }

    explicit operator bool() const { return impl_ != nullptr; }

    R call(A... args) { return impl_->call(std::forward<A>(args)...); }
    R operator()(A... args) { return impl_->call(std::forward<A>(args)...); }
    // Runs the callable once and destroys it.
    R call_once(A... args) {
        Callable self(std::move(*this));
        return self.impl_->call(std::forward<A>(args)...);
    }
    void reset() {
        delete impl_;
        impl_ = nullptr;
    }

private:
    struct Base {
        virtual ~Base() = default;
        virtual R call(A... args) = 0;
    };
    template <typename F>
    struct Impl final : Base {
        explicit Impl(F&& f) : fn(std::move(f)) {}
        explicit Impl(const F& f) : fn(f) {}
        R call(A... args) override { return fn(std::forward<A>(args)...); }
        F fn;
    };
    Base* impl_ = nullptr;
};

} // namespace ormel
