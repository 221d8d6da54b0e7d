/*
 * Turns a member function pointer into a remote call object, so both ends of the pipe take the
 * name, parameter order and variable types from one declaration. Kind picks the variable class for
 * an argument or result type, and TRemoteCall builds those variables in its constructor. On the
 * calling side send makes the object, and invoke fills the variables, hands the call to the
 * endpoint and reads the result back. On the serving side execute reads the same variables, calls
 * the target's method and stores what it returns.
 */
#pragma once
// One class per remote operation: the calling side fills its parameters from the arguments and sends it,
// the serving side reads the same parameters and runs the operation on its target.
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>

#include "kmf2/common/Plugin.h"
#include "vesk/RemoteProcedure.h"

namespace kmf2::common {

// Names are enough for the Served traits. Both types must be complete before a call with an
// ISource or IFormat result is instantiated, since the casts in Kind need their bases.
class ISourceServer;
class IFormatServer;

namespace remote {

// The interface an object result must have on the pipe.
template <class X> struct Served { using Type = X; };
// The operation is typed with ISource, but what travels must also be an ISerializable, which
// ISourceServer adds. Types without such an entry stand for themselves and must be serializable
// already.
template <> struct Served<ISource> { using Type = ISourceServer; };
template <> struct Served<IFormat> { using Type = IFormatServer; };

// How a C++ argument or result type travels: its variable class and the conversions both ways.
template <class T> struct Kind;
// Lets TRemoteCall declare m_result for void operations too; the handle then stays null.
template <> struct Kind<void> { using Var = vesk::CRemoteVar; };

template <class T, class V>
struct ValueKind {
    using Var = V;
    static vesk::P<Var> make(const vesk::String& name) { return vesk::create<Var>(name); }
    static T get(Var& var) { return var.getValue(); }
    static void set(Var& var, const T& value) { var.setValue(value); }
};
template <> struct Kind<bool> : ValueKind<bool, vesk::CRemoteVarBool> {};
// The width counts: in shareFrames the int32_t fd uses CRemoteVarInteger, the int64_t inode
// CRemoteVarInteger64. A type with no Kind, such as float, does not compile.
template <> struct Kind<int32_t> : ValueKind<int32_t, vesk::CRemoteVarInteger> {};
template <> struct Kind<int64_t> : ValueKind<int64_t, vesk::CRemoteVarInteger64> {};
template <> struct Kind<double> : ValueKind<double, vesk::CRemoteVarDouble> {};
template <> struct Kind<vesk::String> : ValueKind<vesk::String, vesk::CRemoteVarString> {};

template <> struct Kind<const vesk::IURI*> {
    using Var = vesk::CRemoteVarURI;
    static vesk::P<Var> make(const vesk::String& name) { return vesk::create<Var>(name); }
    // Borrowed from the variable: the method that receives it must take its own reference to keep
    // the URI longer.
    static const vesk::IURI* get(Var& var) { return var.getValue().get(); }
    static void set(Var& var, const vesk::IURI* value) { var.setValue(value); }
};
// This full specialization wins over the one for P<X> below, so a URI result does not travel as a
// CRemoteVarObject.
template <> struct Kind<vesk::P<vesk::IURI>> {
    using Var = vesk::CRemoteVarURI;
    static vesk::P<Var> make(const vesk::String& name) { return vesk::create<Var>(name); }
    static vesk::P<vesk::IURI> get(Var& var) { return var.getValue(); }
    static void set(Var& var, const vesk::P<vesk::IURI>& value) { var.setValue(value.get()); }
};

// A missing record travels as zeros (not as the record's defaults).
template <class T>
struct StructKind {
    using Var = vesk::CRemoteVarStruct<T>;
    // Wipes the defaults the constructor of T has just set, so T must be a plain record that may
    // be overwritten byte by byte.
    static T zeros() {
        T value;
        std::memset(static_cast<void*>(&value), 0, sizeof value);
        return value;
    }
    static vesk::P<Var> make(const vesk::String& name) {
        vesk::P<Var> var = vesk::create<Var>(name, nullptr);
        var->setValue(zeros());
        return var;
    }
    // Null is not kept: a caller's null params reach the target as a pointer to a zeroed record,
    // so the target cannot test for null to see that they were missing.
    static void set(Var& var, const T* value) { var.setValue(value ? *value : zeros()); }
};
template <> struct Kind<const SSourceParams*> : StructKind<SSourceParams> {
    static const SSourceParams* get(Var& var) { return &var.getValue(); }
};
template <> struct Kind<const SFormatParams*> : StructKind<SFormatParams> {
    static const SFormatParams* get(Var& var) { return &var.getValue(); }
};
template <> struct Kind<SFormatParams*> : StructKind<SFormatParams> {
    // Points into the variable, so it is valid only while the call object lives; copy the record
    // to keep it.
    static SFormatParams* get(Var& var) { return const_cast<SFormatParams*>(&var.getValue()); }
};

template <class X> struct Kind<vesk::P<X>> {
    using Var = vesk::CRemoteVarObject;
    using S = typename Served<X>::Type;
    static vesk::P<Var> make(const vesk::String& name) { return vesk::create<Var>(name); }
    // Raises CCastError for an object of another class.
    static vesk::P<X> get(Var& var) {
        vesk::P<vesk::ISerializable> value = var.getValue();
        if (!value) return nullptr;
        return vesk::P<X>::share(vesk::castTo<S>(static_cast<vesk::IBase*>(value.get())));
    }
    static void set(Var& var, const vesk::P<X>& value) {
        if (!value) {
            var.setValue(nullptr);
            return;
        }
        // Goes through IBase to find the served interface, as X itself need not be serializable.
        // An object that lacks S cannot be sent.
        S* served = vesk::castTo<S>(static_cast<vesk::IBase*>(value.get()));
        var.setValue(vesk::P<vesk::ISerializable>::share(served));
    }
};

// Decay drops references, so const vesk::P<X>& and vesk::P<X> share one Kind; the const in const
// vesk::IURI* stays, being behind the pointer.
template <class T> using KindOf = Kind<std::decay_t<T>>;

// Only the specialization below has a body; it matches neither const nor noexcept methods.
template <class Target, class Method> class TRemoteCall;

template <class Target, class Owner, class R, class... A>
class TRemoteCall<Target, R (Owner::*)(A...)>
    : public std::conditional_t<std::is_void_v<R>, vesk::CRemoteVoid, vesk::CRemoteFunction> {
    using Base = std::conditional_t<std::is_void_v<R>, vesk::CRemoteVoid, vesk::CRemoteFunction>;
    using Method = R (Owner::*)(A...);
    using Args = std::tuple<vesk::P<typename KindOf<A>::Var>...>;
    using ResultVar = KindOf<R>;

public:
    using TargetType = Target;

    // Names pair with arguments by position, and names must hold at least one entry per argument,
    // because makeArgs indexes it without a check.
    TRemoteCall(const char16_t* name, Target* target, Method method, std::initializer_list<const char16_t*> names)
        : Base(vesk::String(name)), m_target(target), m_method(method) {
        makeArgs(names.begin(), std::index_sequence_for<A...>());
        if constexpr (!std::is_void_v<R>) {
            m_result = ResultVar::make(vesk::String(u"Result"));
            this->addResult(m_result);
        }
    }

    // The object an object result or parameter is read into.
    void setResultSeed(const vesk::P<vesk::ISerializable>& seed) { m_result->setValue(seed); }
    template <size_t I>
    void setParameterSeed(const vesk::P<vesk::ISerializable>& seed) {
        std::get<I>(m_args)->setValue(seed);
    }

    // The calling side: sends the call through the endpoint and answers the result.
    R invoke(vesk::CRemoteStreamClient* endpoint, A... args) {
        // Only the variables are used here; m_target and m_method matter to run alone.
        setArgs(std::index_sequence_for<A...>(), args...);
        endpoint->call(this);
        if constexpr (!std::is_void_v<R>) return ResultVar::get(*m_result);
    }

    // The serving side.
    void execute() override { run(std::index_sequence_for<A...>()); }

private:
    // The comma fold runs left to right, so parameters are added in the order of the method's
    // declaration on both sides.
    template <size_t... I>
    void makeArgs(const char16_t* const* names, std::index_sequence<I...>) {
        ((std::get<I>(m_args) = KindOf<A>::make(vesk::String(names[I])), this->addParameter(std::get<I>(m_args))),
         ...);
    }
    template <size_t... I>
    void setArgs(std::index_sequence<I...>, A... args) {
        (KindOf<A>::set(*std::get<I>(m_args), args), ...);
    }
    template <size_t... I>
    void run(std::index_sequence<I...>) {
        // Owner is the class that declares the method, often a virtual base of Target. C++ cannot
        // convert a member pointer from a virtual base to the derived class, so the object is
        // converted instead.
        Owner* owner = static_cast<Owner*>(m_target);
        if constexpr (std::is_void_v<R>)
            (owner->*m_method)(KindOf<A>::get(*std::get<I>(m_args))...);
        else
            ResultVar::set(*m_result, (owner->*m_method)(KindOf<A>::get(*std::get<I>(m_args))...));
    }

    // Not owned: the target must outlive a call object that executes on it.
    Target* m_target;
    Method m_method;
    Args m_args;
    vesk::P<typename ResultVar::Var> m_result;
};

// Makes one call object and sends it.
template <class Call, class... A>
auto send(vesk::CRemoteStreamClient* endpoint, typename Call::TargetType* target, A&&... args) {
    // A fresh object for each call, so no parameter or result is left over from an earlier one.
    vesk::P<Call> call = vesk::create<Call>(target);
    return call->invoke(endpoint, std::forward<A>(args)...);
}
template <class Call, class... A>
auto sendWithSeed(vesk::CRemoteStreamClient* endpoint, typename Call::TargetType* target,
                  const vesk::P<vesk::ISerializable>& seed, A&&... args) {
    vesk::P<Call> call = vesk::create<Call>(target);
    // Must come before invoke, as the reply is read into the seed.
    call->setResultSeed(seed);
    return call->invoke(endpoint, std::forward<A>(args)...);
}

}  // namespace remote

// Declares the call class Class of Iface's operation op, with its parameter names.
#define KMF2_REMOTE_CALL(Iface, Class, op, ...)                                                           \
    class Iface::Class : public ::kmf2::common::remote::TRemoteCall<Iface, decltype(&Iface::op)> {       \
    public:                                                                                                \
        explicit Class(Iface* target)                                                                      \
            : ::kmf2::common::remote::TRemoteCall<Iface, decltype(&Iface::op)>(u"" #op, target, &Iface::op, \
                                                                                {__VA_ARGS__}) {}         \
    }

}  // namespace kmf2::common
