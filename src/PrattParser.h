#pragma once
// A general operator-precedence (Pratt) expression parser: a table of prefix, infix and postfix
// operators and a step for the smallest operands (terms) become one expression step. It knows
// nothing of what it builds: the operators' own steps yield the functions that build the result.
//
// The order in which operators are tried is the order of the expectations in a syntax-error
// report, so it is fixed: prefix operators loosest row first, then the term; after an operand the
// infix and postfix operators of the allowed rows, loosest row first, in row order.

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "Error.h"
#include "ParserCombinators.h"
#include "Stack.h"

namespace quorbel {

enum class Assoc { AssocNone, AssocLeft, AssocRight };
using enum Assoc;

// A step erased to its value type: operators are data in a table.
template <class V>
using AnyStep = std::function<Reply<V>(ParseState&)>;

template <class T>
struct Operator {
  enum class Kind { Infix, Prefix, Postfix };
  Kind kind;
  Assoc assoc = AssocNone;                 // Infix only
  AnyStep<std::function<T(T, T)>> binary;  // Infix: reads the operator, yields the builder
  AnyStep<std::function<T(T)>> unary;      // Prefix and Postfix
};

// Rows from the tightest-binding to the loosest; a row's operators in order.
template <class T>
using OperatorTable = std::vector<std::vector<Operator<T>>>;

namespace detail {
template <class F>
struct BuiltType;
template <class R, class... Args>
struct BuiltType<std::function<R(Args...)>> {
  using type = R;
};
template <class Op>
using BuiltBy = typename BuiltType<ValueOf<Op>>::type;
}  // namespace detail

template <class Op>
Operator<detail::BuiltBy<Op>> Infix(Op op, Assoc assoc) {
  Operator<detail::BuiltBy<Op>> o{Operator<detail::BuiltBy<Op>>::Kind::Infix, assoc, {}, {}};
  o.binary = std::move(op);
  return o;
}

template <class Op>
Operator<detail::BuiltBy<Op>> Prefix(Op op) {
  Operator<detail::BuiltBy<Op>> o{Operator<detail::BuiltBy<Op>>::Kind::Prefix, AssocNone, {}, {}};
  o.unary = std::move(op);
  return o;
}

template <class Op>
Operator<detail::BuiltBy<Op>> Postfix(Op op) {
  Operator<detail::BuiltBy<Op>> o{Operator<detail::BuiltBy<Op>>::Kind::Postfix, AssocNone, {}, {}};
  o.unary = std::move(op);
  return o;
}

inline constexpr const char* kNonAssociativeMessage = "Non associative operators are not supported";

// The expression step over a table; see buildPrattParser.
template <class T, class Term>
class PrattParser {
  using Kind = typename Operator<T>::Kind;

 public:
  PrattParser(const OperatorTable<T>& table, Term term)
      : levels_(table.rbegin(), table.rend()), term_(std::move(term)) {
    for (std::size_t level = 0; level < levels_.size(); ++level) {
      for (std::size_t i = 0; i < levels_[level].size(); ++i) {
        if (levels_[level][i].kind == Kind::Prefix) prefixes_.push_back({level, i});
      }
    }
  }

  Reply<T> operator()(ParseState& s) const { return expr(s, 0); }

 private:
  // prattExpr(L), L being levels_[from, end): sequence(prattPrimary, x => prattContinue(L, x)).
  Reply<T> expr(ParseState& s, std::size_t from) const {
    checkStack();
    const std::uint32_t mark = s.top();
    Reply<T> p = primary(s);
    if (!p.ok()) return p;
    return s.sequenced(mark, p.outcome, p.error, continueAfter(s, from, std::move(*p.value)));
  }

  // prattPrimary = alternative(choice(prefixAlternatives), term).
  Reply<T> primary(ParseState& s) const {
    const std::uint32_t mark = s.top();
    std::optional<ErrorRef> failed;
    for (auto [level, i] : prefixes_) {
      Reply<T> r = prefixEntry(s, level, levels_[level][i]);
      if (r.outcome != Outcome::EmptyError) {
        return failed ? s.alternated(mark, *failed, std::move(r)) : r;
      }
      failed = failed ? s.merge(*failed, r.error) : r.error;
    }
    ErrorRef choiceError = failed ? s.merge(*failed, s.bare()) : s.bare();
    return s.alternated(mark, choiceError, term_(s));
  }

  // The entry of a prefix operator of the given level:
  // sequence(op, f => sequence(prattExpr(level and tighter), x => succeed(f(x)))).
  Reply<T> prefixEntry(ParseState& s, std::size_t level, const Operator<T>& op) const {
    const std::uint32_t mark = s.top();
    auto builder = op.unary(s);
    if (!builder.ok()) return errorReply<T>(builder.outcome, builder.error);
    const std::uint32_t operandMark = s.top();
    Reply<T> x = expr(s, level);
    if (x.ok()) {
      T built = (*builder.value)(std::move(*x.value));
      x = s.sequenced(operandMark, x.outcome, x.error,
                      okReply<T>(Outcome::EmptyOk, s.bare(), std::move(built)));
    }
    return s.sequenced(mark, builder.outcome, builder.error, std::move(x));
  }

  // prattContinue(L, lhs) = alternative(choice(infixAlternatives(L, lhs)), succeed(lhs)), where
  // an infix entry is sequence(op, f => sequence(operand, y => prattContinue(L, f(lhs, y)))) and
  // a postfix entry sequence(op, f => prattContinue(L, f(lhs))). Every entry ends in the same
  // continuation, so this runs as a loop (a chain of left-associative operators does not deepen
  // the stack). The recursive definition's outcome is that of one right-nested sequence of the
  // steps run: the failed entries before each one taken, its operator, its operand, and at the
  // end the failed entries with the final succeed. It is formed as the steps come: a consuming
  // step drops the errors before it, the errors from there on merge in order.
  Reply<T> continueAfter(ParseState& s, std::size_t from, T lhs) const {
    const std::uint32_t mark = s.top();
    bool consumed = false;
    std::optional<ErrorRef> chain;
    auto add = [&](Outcome o, ErrorRef e) {
      if (isConsumed(o)) {
        consumed = true;
        chain = s.settle(mark, e);
      } else {
        chain = chain ? s.merge(*chain, e) : e;
      }
    };
    auto fail = [&] { return errorReply<T>(outcomeOf(consumed, false), s.settle(mark, *chain)); };

    for (;;) {
      std::optional<ErrorRef> failed;
      // An operator step that fails without consuming lets the next entry run; otherwise the
      // entry is taken, with the failed entries before it in front of its operator.
      enum class Entry { Skipped, Taken, Failed };
      auto enter = [&](const auto& builder) {
        if (builder.outcome == Outcome::EmptyError) {
          failed = failed ? s.merge(*failed, builder.error) : builder.error;
          return Entry::Skipped;
        }
        if (failed) add(Outcome::EmptyError, *failed);
        add(builder.outcome, builder.error);
        return builder.ok() ? Entry::Taken : Entry::Failed;
      };
      bool took = false;
      for (std::size_t level = from; level < levels_.size() && !took; ++level) {
        for (const Operator<T>& op : levels_[level]) {
          if (op.kind == Kind::Prefix) continue;
          if (op.kind == Kind::Infix && op.assoc == AssocNone) throw Error(kNonAssociativeMessage);
          if (op.kind == Kind::Infix) {
            auto builder = op.binary(s);
            Entry entry = enter(builder);
            if (entry == Entry::Skipped) continue;
            if (entry == Entry::Failed) return fail();
            // A left operand may hold only tighter operators, a right one also its own row's.
            Reply<T> y = expr(s, op.assoc == AssocLeft ? level + 1 : level);
            add(y.outcome, y.error);
            if (!y.ok()) return fail();
            lhs = (*builder.value)(std::move(lhs), std::move(*y.value));
          } else {
            auto builder = op.unary(s);
            Entry entry = enter(builder);
            if (entry == Entry::Skipped) continue;
            if (entry == Entry::Failed) return fail();
            lhs = (*builder.value)(std::move(lhs));
          }
          took = true;
          break;
        }
      }
      if (!took) {
        ErrorRef e = failed ? s.merge(*failed, s.bare()) : s.bare();  // choice's no-alternative
        add(Outcome::EmptyOk, s.merge(e, s.bare()));                  // succeed(lhs)
        return okReply(outcomeOf(consumed, true), s.settle(mark, *chain), std::move(lhs));
      }
    }
  }

  std::vector<std::vector<Operator<T>>> levels_;               // loosest row first
  std::vector<std::pair<std::size_t, std::size_t>> prefixes_;  // (level, index), loosest first
  Term term_;
};

// buildPrattParser(table, term): the expression step. The table is taken as it is; an AssocNone
// operator stops the run with a fatal error when its entry is about to be tried.
template <class T, class Term>
PrattParser<T, Term> buildPrattParser(const OperatorTable<T>& table, Term term) {
  return PrattParser<T, Term>(table, std::move(term));
}

}  // namespace quorbel
