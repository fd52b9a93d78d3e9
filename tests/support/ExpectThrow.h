#pragma once

#include <optional>
#include <utility>

// The exception of type E that the call throws, nothing when it returns; an
// exception of another type goes on to the test runner. A test then says what
// the error must read without a try block of its own:
//   const auto e = thrownBy<AppError>([&] { parse(text); });
//   QVERIFY2(e, "parsed");
//   QCOMPARE(e->message(), expected);
template <typename E, typename Call>
std::optional<E> thrownBy(Call &&call)
{
    try {
        std::forward<Call>(call)();
    } catch (const E &e) {
        return e;
    }
    return std::nullopt;
}
