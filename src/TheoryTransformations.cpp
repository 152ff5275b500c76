#include "TheoryTransformations.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Error.h"
#include "Stack.h"

namespace quorbel {

namespace {

bool isSecondOrderExists(const Formula& f) {
  return f.isQuant(QuantKind::E) && !isFirstOrderVar(f.var());
}

// Rebuilders that hand back the original node when nothing below it changed, so that unchanged
// subtrees stay shared instead of being copied.
Formula withOperands(const Formula& f, const Formula& l, const Formula& r) {
  if (l.sameNode(f.left()) && r.sameNode(f.right())) return f;
  return Bool(f.boolKind(), l, r);
}
Formula withOperand(const Formula& f, const Formula& x) {
  if (x.sameNode(f.operand())) return f;
  return Neg(x);
}
Formula withBody(const Formula& f, const Formula& b) {
  if (b.sameNode(f.body())) return f;
  return Quant(f.quantKind(), f.var(), b);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Negation normal form

namespace {

// nnf of the negation f, by what it negates.
Formula nnfNegation(const Formula& f) {
  checkStack();
  const Formula& x = f.operand();
  switch (x.kind()) {
    case FormulaKind::Atom:
      return f;
    case FormulaKind::Bool: {
      BoolKind dual = x.boolKind() == BoolKind::C ? BoolKind::D : BoolKind::C;
      return Bool(dual, nnf(Neg(x.left())), nnf(Neg(x.right())));
    }
    case FormulaKind::Neg:
      return nnf(x.operand());
    case FormulaKind::Quant:
      if (x.quantKind() == QuantKind::A) return Quant(QuantKind::E, x.var(), nnf(Neg(x.body())));
      if (isFirstOrderVar(x.var())) return Quant(QuantKind::A, x.var(), nnf(Neg(x.body())));
      return withOperand(f, withBody(x, nnf(x.body())));
    case FormulaKind::TrueF:
      return FalseF();
    case FormulaKind::FalseF:
      return TrueF();
  }
  return f;
}

}  // namespace

Formula nnf(const Formula& f) {
  checkStack();
  switch (f.kind()) {
    case FormulaKind::Atom:
      return f;
    case FormulaKind::Bool:
      return withOperands(f, nnf(f.left()), nnf(f.right()));
    case FormulaKind::Neg:
      return nnfNegation(f);
    case FormulaKind::Quant:
      if (f.quantKind() == QuantKind::E || isFirstOrderVar(f.var())) {
        return withBody(f, nnf(f.body()));
      }
      return Neg(Quant(QuantKind::E, f.var(), nnf(Neg(f.body()))));
    case FormulaKind::TrueF:
    case FormulaKind::FalseF:
      return f;
  }
  return f;
}

// ---------------------------------------------------------------------------------------------
// The two pulling steps, as rule tables. The recursive call of a rule is on the node the rule
// builds, directly below the pulled quantifier, so the recursion is a loop that collects the
// pulled variables and nests them around what is left, the first pulled outermost.

Formula pullSOExistsStep(const Formula& f) {
  std::vector<Var> pulled;
  Formula cur = f;
  for (bool again = true; again;) {
    again = false;
    switch (cur.kind()) {
      case FormulaKind::Bool: {
        BoolKind k = cur.boolKind();
        Formula l = cur.left();
        Formula r = cur.right();
        if (isSecondOrderExists(l)) {
          pulled.push_back(l.var());
          cur = Bool(k, l.body(), r);
          again = true;
        } else if (l.isQuant(QuantKind::E)) {
          // a first-order existential on the left: the right operand is not examined
        } else if (isSecondOrderExists(r)) {
          pulled.push_back(r.var());
          cur = Bool(k, r.body(), l);
          again = true;
        } else if (r.isQuant(QuantKind::E)) {
          cur = Bool(k, r, l);
        }
        break;
      }
      case FormulaKind::Quant:
        if (cur.isQuant(QuantKind::E) && isFirstOrderVar(cur.var()) &&
            isSecondOrderExists(cur.body())) {
          Formula inner = cur.body();
          pulled.push_back(inner.var());
          cur = Quant(QuantKind::E, cur.var(), inner.body());
          again = true;
        }
        break;
      case FormulaKind::Atom:
      case FormulaKind::Neg:
      case FormulaKind::TrueF:
      case FormulaKind::FalseF:
        break;
    }
  }
  return quantifyAll(QuantKind::E, pulled, cur);
}

Formula pullForallStep(const Formula& f) {
  std::vector<Var> pulled;
  Formula cur = f;
  while (cur.isBool(BoolKind::D)) {
    Formula l = cur.left();
    Formula r = cur.right();
    if (l.isQuant(QuantKind::A)) {
      pulled.push_back(l.var());
      cur = Bool(BoolKind::D, l.body(), r);
    } else if (r.isQuant(QuantKind::A)) {
      pulled.push_back(r.var());
      cur = Bool(BoolKind::D, l, r.body());
    } else {
      break;
    }
  }
  return quantifyAll(QuantKind::A, pulled, cur);
}

// ---------------------------------------------------------------------------------------------
// The bottom-up traversals.
//
// Applied literally, a step re-nests every quantifier it pulls, and a quantifier pulled at one
// node is pulled again at every node above it: a chain of n conjuncts that each open their own
// second-order prefix would cost n*n. The traversals therefore keep, for the formula processed
// so far, its leading quantifiers of the pulled kind apart from the rest (the matrix), as a list
// that joins others in constant time; the quantifier nodes are built once, where a list stops
// moving. Unfolding the step's rules on such split operands gives the cases below, each with
// the same result as the literal step.

namespace {

// The leading quantifiers of one kind, outermost first, as lists that are consumed where they
// are used; all of one traversal's lists live in one pool.
class PrefixPool {
 public:
  struct List {
    std::size_t head = kNone;
    std::size_t tail = kNone;
    bool empty() const { return head == kNone; }
  };

  explicit PrefixPool(QuantKind kind) : kind_(kind) {}

  List prepend(const Var& v, List rest) {
    entries_.push_back({v, rest.head});
    std::size_t at = entries_.size() - 1;
    return {at, rest.empty() ? at : rest.tail};
  }

  List concat(List a, List b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    entries_[a.tail].next = b.head;
    return {a.head, b.tail};
  }

  // The quantifiers of the list nested around the matrix.
  Formula wrap(List prefix, Formula matrix) {
    std::vector<std::size_t> order;
    for (std::size_t i = prefix.head; i != kNone; i = entries_[i].next) order.push_back(i);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      matrix = Quant(kind_, entries_[*it].var, std::move(matrix));
    }
    return matrix;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Entry {
    Var var;
    std::size_t next;
  };
  QuantKind kind_;
  std::vector<Entry> entries_;
};

// A processed formula: the quantifiers of its prefix nested around its matrix. The matrix does
// not begin with a quantifier that belongs in the prefix.
struct Split {
  PrefixPool::List prefix;
  Formula matrix;
};

Formula wrap(PrefixPool& pool, Split s) { return pool.wrap(s.prefix, std::move(s.matrix)); }

// The passes below take, beside each formula, whether they own it exclusively (owned): only then
// may they let go of its parts as soon as they are done with them (see foldChain).
bool ownsBelow(const Formula& f, bool owned) { return owned && f.isUnique(); }

Split pullSOExistsSplit(const Formula& f, PrefixPool& pool, bool owned);

Split pullSOExistsBool(const Formula& f, Split l, Split r, PrefixPool& pool) {
  BoolKind k = f.boolKind();
  // The left prefix moves out first, one quantifier at a time. Then a first-order
  // existential on the left ends the step with the right operand untouched.
  if (l.matrix.isQuant(QuantKind::E)) {
    return {l.prefix, Bool(k, l.matrix, wrap(pool, std::move(r)))};
  }
  // The right prefix follows, which exchanges the operands; the step ends at the matrices.
  if (!r.prefix.empty()) return {pool.concat(l.prefix, r.prefix), Bool(k, r.matrix, l.matrix)};
  // A first-order existential on the right is moved to the left.
  if (r.matrix.isQuant(QuantKind::E)) return {l.prefix, Bool(k, r.matrix, l.matrix)};
  return {l.prefix, withOperands(f, l.matrix, r.matrix)};
}

// The prefix is the leading second-order existentials.
Split pullSOExistsSplit(const Formula& f, PrefixPool& pool, bool owned) {
  checkStack();
  // Without quantifiers there is nothing to move.
  if (!f.holdsQuantifier()) return {{}, f};
  switch (f.kind()) {
    case FormulaKind::Atom:
      return {{}, f};
    case FormulaKind::Bool:
      return passOverChain<Split>(
          f, isBoolNode, owned,
          [&](const Formula& g, bool o) { return pullSOExistsSplit(g, pool, o); },
          [&](const Formula& g, Split l, Split r) {
            return pullSOExistsBool(g, std::move(l), std::move(r), pool);
          });
    case FormulaKind::Neg:
      return {
          {},
          withOperand(f, wrap(pool, pullSOExistsSplit(f.operand(), pool, ownsBelow(f, owned))))};
    case FormulaKind::Quant: {
      Split b = pullSOExistsSplit(f.body(), pool, ownsBelow(f, owned));
      if (f.quantKind() == QuantKind::A) return {{}, withBody(f, wrap(pool, b))};
      // A second-order existential stays where it is and so joins the prefix of its body.
      if (!isFirstOrderVar(f.var())) return {pool.prepend(f.var(), b.prefix), b.matrix};
      // A first-order existential lets its body's prefix move above it.
      return {b.prefix, withBody(f, b.matrix)};
    }
    case FormulaKind::TrueF:
    case FormulaKind::FalseF:
      return {{}, f};
  }
  return {{}, f};
}

// The prefix is the leading universals.
Split pullForallSplit(const Formula& f, PrefixPool& pool, bool owned) {
  checkStack();
  if (!f.holdsQuantifier()) return {{}, f};
  switch (f.kind()) {
    case FormulaKind::Atom:
      return {{}, f};
    case FormulaKind::Bool:
      return passOverChain<Split>(
          f, isBoolNode, owned,
          [&](const Formula& g, bool o) { return pullForallSplit(g, pool, o); },
          [&](const Formula& g, Split l, Split r) -> Split {
            if (g.boolKind() == BoolKind::C) {
              return {{}, withOperands(g, wrap(pool, std::move(l)), wrap(pool, std::move(r)))};
            }
            // Out of a disjunction: the left operand's universals, then the right operand's.
            return {pool.concat(l.prefix, r.prefix), withOperands(g, l.matrix, r.matrix)};
          });
    case FormulaKind::Neg:
      return {{},
              withOperand(f, wrap(pool, pullForallSplit(f.operand(), pool, ownsBelow(f, owned))))};
    case FormulaKind::Quant: {
      auto combine = [&](const Formula& q, Split b) -> Split {
        if (q.quantKind() == QuantKind::A) return {pool.prepend(q.var(), b.prefix), b.matrix};
        return {{}, withBody(q, wrap(pool, std::move(b)))};
      };
      return passOverQuantifier<Split>(
          f, owned, [](const Formula&) {},
          [&](const Formula& g, bool o) { return pullForallSplit(g, pool, o); }, combine);
    }
    case FormulaKind::TrueF:
    case FormulaKind::FalseF:
      return {{}, f};
  }
  return {{}, f};
}

}  // namespace

Formula pullSOExists(const Formula& f) {
  PrefixPool pool(QuantKind::E);
  return wrap(pool, pullSOExistsSplit(f, pool, false));
}

Formula pullSOExistsReleasing(Formula f) {
  PrefixPool pool(QuantKind::E);
  return wrap(pool, pullSOExistsSplit(f, pool, f.isUnique()));
}

Formula pullForall(const Formula& f) {
  PrefixPool pool(QuantKind::A);
  return wrap(pool, pullForallSplit(f, pool, false));
}

Formula pullForallReleasing(Formula f) {
  PrefixPool pool(QuantKind::A);
  return wrap(pool, pullForallSplit(f, pool, f.isUnique()));
}

Formula prenexSO(const Formula& f) { return pullSOExists(nnf(f)); }

Formula normalize(const Formula& f) {
  // A literal or a constant is its own normal form; printing asks this for every Tseitin operand.
  if (f.isAtom() || f.isTrue() || f.isFalse() || (f.isNeg() && f.operand().isAtom())) return f;
  return pullForall(prenexSO(f));
}

// ---------------------------------------------------------------------------------------------
// Bound-symbol renaming

namespace {

// The renaming counter, threaded through one renaming.
struct Counter {
  std::size_t value = 0;
};

// Runs a computation that threads the counter, starting it at 0.
template <class Computation>
auto runCounter(Computation&& computation) {
  Counter counter;
  return computation(counter);
}

std::size_t fresh(Counter& counter) { return counter.value++; }

const char* freshPrefix(const Var& old) { return isFirstOrderVar(old) ? "FO_" : "hv_"; }

// Old name to new name at the current position: each old name holds the new name of the
// innermost enclosing quantifier over it, or the empty name where none encloses it. A quantifier
// saves the binding it shadows and puts it back on leaving its body, so a lookup costs the same at
// any depth. Entries stay once made: the table holds one per distinct bound name of the input,
// and no step allocates.
class NameMap {
 public:
  const Var& operator()(const Var& name) const {
    const Var* renamed = bound_.find(name);
    if (renamed == nullptr || *renamed == Var()) return name;
    return *renamed;
  }
  // Binds old to renamed and returns the binding this shadows.
  Var bind(const Var& old, const Var& renamed) { return std::exchange(bound_[old], renamed); }
  void restore(const Var& old, const Var& shadowed) { bound_[old] = shadowed; }

  // The arguments renamed, in a buffer that the next call reuses.
  std::span<const Var> renamedArgs(std::span<const Var> args) {
    args_.clear();
    for (const Var& a : args) args_.push_back((*this)(a));
    return args_;
  }

 private:
  VarMap<Var> bound_;
  std::vector<Var> args_;
};

Formula renameBound(const Formula& f, NameMap& m, Counter& counter);

// Apart from renameBound, whose frame stands once per level of a chain of any depth: the new
// name's text lives only here.
[[gnu::noinline]] Var freshName(const Var& old, Counter& counter) {
  std::string suffix = "_";
  suffix += old.name();
  return Var::numbered(freshPrefix(old), fresh(counter), suffix);
}

Formula renameBound(const Formula& f, NameMap& m, Counter& counter) {
  checkStack();
  switch (f.kind()) {
    case FormulaKind::Atom: {
      Var p = m(f.predicate());
      std::span<const Var> args = m.renamedArgs(f.args());
      if (p == f.predicate() && std::ranges::equal(args, f.args())) return f;
      return Atom(p, args);
    }
    case FormulaKind::Bool: {
      // The left operand's quantifiers draw their numbers first.
      Formula l = renameBound(f.left(), m, counter);
      Formula r = renameBound(f.right(), m, counter);
      return Bool(f.boolKind(), std::move(l), std::move(r));
    }
    case FormulaKind::Neg:
      return Neg(renameBound(f.operand(), m, counter));
    case FormulaKind::Quant: {
      const Var& old = f.var();
      Var v = freshName(old, counter);
      Var shadowed = m.bind(old, v);
      Formula body = renameBound(f.body(), m, counter);
      m.restore(old, shadowed);
      return Quant(f.quantKind(), v, std::move(body));
    }
    case FormulaKind::TrueF:
    case FormulaKind::FalseF:
      return f;
  }
  return f;
}

// nnf of the renamed formula (of its negation when negated), in one pass: the negation normal
// form keeps every quantifier and operand in its order, so the quantifiers draw the same numbers
// as in renameBound, and no renamed tree is built only to be rewritten.
Formula renameInNnf(const Formula& f, bool negated, NameMap& m, Counter& counter, bool owned) {
  checkStack();
  switch (f.kind()) {
    case FormulaKind::Atom: {
      Formula atom = renameBound(f, m, counter);
      return negated ? Neg(std::move(atom)) : atom;
    }
    case FormulaKind::Bool:
      // The left operand's quantifiers draw their numbers first, also along a long chain.
      return passOverChain<Formula>(
          f, isBoolNode, owned,
          [&](const Formula& g, bool o) { return renameInNnf(g, negated, m, counter, o); },
          [&](const Formula& g, Formula l, Formula r) {
            BoolKind k = g.boolKind();
            if (negated) k = k == BoolKind::C ? BoolKind::D : BoolKind::C;
            return Bool(k, std::move(l), std::move(r));
          });
    case FormulaKind::Neg:
      return renameInNnf(f.operand(), !negated, m, counter, ownsBelow(f, owned));
    case FormulaKind::Quant: {
      const Var& old = f.var();
      Var v = freshName(old, counter);
      Var shadowed = m.bind(old, v);
      bool firstOrder = isFirstOrderVar(old);
      bool below = ownsBelow(f, owned);
      QuantKind q = f.quantKind();
      Formula result = [&] {
        if (q == QuantKind::A && !firstOrder && !negated) {
          // A second-order universal becomes a negated second-order existential.
          return Neg(Quant(QuantKind::E, v, renameInNnf(f.body(), true, m, counter, below)));
        }
        if (q == QuantKind::E && !firstOrder && negated) {
          // A negated second-order existential stays as it is.
          return Neg(Quant(QuantKind::E, v, renameInNnf(f.body(), false, m, counter, below)));
        }
        if (negated) q = q == QuantKind::A ? QuantKind::E : QuantKind::A;
        return Quant(q, v, renameInNnf(f.body(), negated, m, counter, below));
      }();
      m.restore(old, shadowed);
      return result;
    }
    case FormulaKind::TrueF:
      return negated ? FalseF() : f;
    case FormulaKind::FalseF:
      return negated ? TrueF() : f;
  }
  return f;
}

Formula renameBoundTop(const Formula& f, Counter& counter) {
  NameMap identity;
  return renameBound(f, identity, counter);
}

}  // namespace

Formula renameVariables(const Formula& f) {
  return runCounter([&](Counter& counter) { return renameBoundTop(f, counter); });
}

Formula renameThenNnf(const Formula& f) {
  return runCounter([&](Counter& counter) {
    NameMap identity;
    return renameInNnf(f, false, identity, counter, false);
  });
}

Formula renameThenNnfReleasing(Formula f) {
  return runCounter([&](Counter& counter) {
    NameMap identity;
    return renameInNnf(f, false, identity, counter, f.isUnique());
  });
}

Formula transformTheory(Formula theory) {
  // normalize, stage by stage, with each input let go of as soon as it is used
  Formula inNnf = renameThenNnfReleasing(std::move(theory));
  Formula prenex = pullSOExistsReleasing(std::move(inNnf));
  return pullForallReleasing(std::move(prenex));
}

// ---------------------------------------------------------------------------------------------
// Level renaming
//
// A nested level's two renamings are layers over the enclosing level's: renameHere =
// ctRenaming(vs, here'), renameOpposite = ptRenaming(vs, opposite'), with vs the enclosing
// level's second-order variables and here', opposite' its renamings after the swap that enters
// the level. Built literally, a lookup walks one layer per enclosing level. The state below
// answers the same lookups in constant time:
//  - The layer that decides for a name x is the one of the innermost enclosing level whose list
//    holds x, the same for both renamings. Per name, the levels that list it are kept on a stack
//    (levels only deepen along a path), so that level is the top one, or the one below it when
//    the top is the current level, whose own list is no layer yet.
//  - Each layer is a "_ct" layer in renameHere and a "_pt" layer in renameOpposite when it is
//    made, and every swap exchanges the two renamings whole. So for the layer made on entering
//    level k+1, renameHere gives "_ct" exactly when the swaps made since then cancel out, that
//    is when the polarity (the parity of all swaps in effect) equals the polarity that level
//    k+1 was opened at.
// Swaps and scope changes are undone in the rule that makes them, so the polarity at a position
// depends only on the path to it, as the layered renamings do.

std::string ptName(const Var& v) { return std::string(v.name()) + "_pt"; }
std::string ctName(const Var& v) { return std::string(v.name()) + "_ct"; }
Var ptVar(const Var& v) { return Var(ptName(v)); }
Var ctVar(const Var& v) { return Var(ctName(v)); }

namespace {

struct Scope {
  // This level's second-order variables whose existentials enclose the position, newest last.
  std::vector<Var> scopeVars;
  // The parity of the swaps in effect; which of the two renamings is applied to atoms.
  bool polarity = false;
  // The polarity right after this level was entered.
  bool openedPolarity = false;
};

struct ScopeState {
  Scope current;
  // The scopes of the enclosing levels, outermost first: savedScopes[k] belongs to level k.
  std::vector<Scope> savedScopes;
  // Per name, the levels whose scopeVars hold it on the current path, each with how often it is
  // held there: a list from the innermost level outwards, through `below`. Listings are made and
  // dropped in the nesting order of the traversal, so all of them live on one stack, and
  // listedIn holds each name's innermost one (positions counted from 1).
  struct Listing {
    std::size_t level;
    std::size_t count;
    std::size_t below;  // the listing of the next level out, or 0
  };
  std::vector<Listing> listings;
  VarMap<std::size_t> listedIn;
};

std::size_t currentLevel(const ScopeState& s) { return s.savedScopes.size(); }

const Scope& scopeOfLevel(const ScopeState& s, std::size_t level) {
  return level == currentLevel(s) ? s.current : s.savedScopes[level];
}

Var currentRename(const ScopeState& s, const Var& x) {
  // In the outermost level every listing is the current level's own.
  if (currentLevel(s) == 0) return x;
  const std::size_t* innermost = s.listedIn.find(x);
  if (innermost == nullptr) return x;
  const ScopeState::Listing* listing = &s.listings[*innermost - 1];
  if (listing->level == currentLevel(s)) {
    if (listing->below == 0) return x;
    listing = &s.listings[listing->below - 1];
  }
  const Scope& below = scopeOfLevel(s, listing->level + 1);
  return s.current.polarity == below.openedPolarity ? ctVar(x) : ptVar(x);
}

void pushScopeVar(ScopeState& s, const Var& v) {
  s.current.scopeVars.push_back(v);
  std::size_t& innermost = s.listedIn[v];
  if (innermost != 0 && s.listings[innermost - 1].level == currentLevel(s)) {
    ++s.listings[innermost - 1].count;
  } else {
    s.listings.push_back({currentLevel(s), 1, innermost});
    innermost = s.listings.size();
  }
}

void popScopeVar(ScopeState& s) {
  const Var& v = s.current.scopeVars.back();
  std::size_t& innermost = *s.listedIn.find(v);
  ScopeState::Listing& listing = s.listings[innermost - 1];
  if (--listing.count == 0) {
    // The last listing made, as every later one was dropped before it.
    assert(innermost == s.listings.size());
    std::size_t below = listing.below;
    s.listings.pop_back();
    // Bound names are all different after renaming: drop the ones out of scope.
    if (below == 0) {
      s.listedIn.erase(v);
    } else {
      innermost = below;
    }
  }
  s.current.scopeVars.pop_back();
}

void swapRenamings(ScopeState& s) { s.current.polarity = !s.current.polarity; }

void openScope(ScopeState& s) {
  bool polarity = s.current.polarity;
  s.savedScopes.push_back(std::move(s.current));
  s.current = Scope{{}, polarity, polarity};
}

void enterScope(ScopeState& s) {
  swapRenamings(s);
  openScope(s);
}

void leaveScope(ScopeState& s) {
  if (s.savedScopes.empty()) throw Error("ERROR: Internal error in scope leaving");
  s.current = std::move(s.savedScopes.back());
  s.savedScopes.pop_back();
  swapRenamings(s);
}

Formula renameByLevel(const Formula& f, ScopeState& s, bool owned) {
  checkStack();
  // The outermost level renames nothing, and only a second-order quantifier could open another
  // level or be unexpected.
  if (currentLevel(s) == 0 && !f.holdsSecondOrderQuantifier()) return f;
  switch (f.kind()) {
    case FormulaKind::Atom: {
      Var p = currentRename(s, f.predicate());
      if (p == f.predicate()) return f;
      return Atom(std::move(p), f.args());
    }
    case FormulaKind::Bool:
      return passOverChain<Formula>(
          f, isBoolNode, owned, [&](const Formula& g, bool o) { return renameByLevel(g, s, o); },
          [](const Formula& g, Formula l, Formula r) { return withOperands(g, l, r); });
    case FormulaKind::Neg: {
      const Formula& g = f.operand();
      bool nestedLevel = isSecondOrderExists(g);
      if (nestedLevel) {
        enterScope(s);
      } else {
        swapRenamings(s);
      }
      Formula renamed = renameByLevel(g, s, ownsBelow(f, owned));
      if (nestedLevel) {
        leaveScope(s);
      } else {
        swapRenamings(s);
      }
      return withOperand(f, renamed);
    }
    case FormulaKind::Quant: {
      // A second-order existential's variable is in scope in its body.
      auto enter = [&](const Formula& q) {
        if (isFirstOrderVar(q.var())) return;
        if (q.quantKind() == QuantKind::A) {
          throw Error("Unexpected quantification in " + showFormula(q));
        }
        pushScopeVar(s, q.var());
      };
      auto combine = [&](const Formula& q, Formula body) {
        if (!isFirstOrderVar(q.var())) popScopeVar(s);
        return withBody(q, body);
      };
      return passOverQuantifier<Formula>(
          f, owned, enter, [&](const Formula& g, bool o) { return renameByLevel(g, s, o); },
          combine);
    }
    case FormulaKind::TrueF:
    case FormulaKind::FalseF:
      return f;
  }
  return f;
}

// Runs a computation over the scope state from its initial value and drops the final state.
template <class Computation>
auto runScopeState(Computation&& computation) {
  ScopeState state;
  return computation(state);
}

}  // namespace

Formula applyLevelRenaming(const Formula& theory) {
  return runScopeState([&](ScopeState& s) { return renameByLevel(theory, s, false); });
}

Formula applyLevelRenamingReleasing(Formula theory) {
  return runScopeState([&](ScopeState& s) { return renameByLevel(theory, s, theory.isUnique()); });
}

}  // namespace quorbel
