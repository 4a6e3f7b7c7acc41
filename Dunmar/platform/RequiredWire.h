#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class RequiredWire;

// The closures an owner cannot work without, gathered so that one call after the wiring finds any
// that was forgotten. A forgotten wire would otherwise do nothing, silently: a window state that
// is never saved, panes laid out in an empty frame. Each `Required` member registers itself; the
// set is declared before them.
class RequiredWires {
public:
    RequiredWires() = default;
    RequiredWires(const RequiredWires&) = delete;
    RequiredWires& operator=(const RequiredWires&) = delete;

    // The names of the wires not set, in declaration order.
    std::vector<std::string> unset() const;
    // After the wiring: a wire still unset stops a debug build at once and is logged as an error in
    // any other.
    void expectAllSet(const char* owner) const;

private:
    friend class RequiredWire;
    std::vector<const RequiredWire*> wires_;
};

// What every required closure has in common: its name, and the loud failure when it is called
// unset.
class RequiredWire {
public:
    RequiredWire(RequiredWires& set, const char* name) : name_(name) { set.wires_.push_back(this); }
    RequiredWire(const RequiredWire&) = delete;
    RequiredWire& operator=(const RequiredWire&) = delete;

    const char* name() const { return name_; }
    virtual bool isSet() const = 0;

protected:
    ~RequiredWire() = default;
    // Called unset: stops a debug build; any other logs it and goes on with an empty answer.
    void calledUnset() const;

private:
    const char* name_ = nullptr;
};

template <typename Signature> class Required;

// A closure an owner needs set before it is used. Set it like a std::function; call it like one.
template <typename R, typename... Args> class Required<R(Args...)> final : public RequiredWire {
public:
    using RequiredWire::RequiredWire;

    template <typename F> Required& operator=(F&& f) {
        fn_ = std::forward<F>(f);
        return *this;
    }
    bool isSet() const override { return bool(fn_); }

    R operator()(Args... args) const {
        if (!fn_) {
            calledUnset();
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R();
        }
        return fn_(std::forward<Args>(args)...);
    }

private:
    std::function<R(Args...)> fn_;
};
