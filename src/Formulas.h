#pragma once
// The formula tree: immutable nodes shared through cheap handles, structural equality, the
// ordering and classification of names, the simplifying builders and the one textual form.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorbel {

namespace detail {
// A name as it is kept once for the whole process; its text lives in the name table's store.
struct InternedName {
  const char* data;
  std::size_t size;
  // Whether it begins with an upper-case or title-case letter; decided once, when interned.
  bool firstOrder;
  // The next name made with the same prefix and number (see internNumbered).
  const InternedName* sameNumber = nullptr;

  std::string_view text() const noexcept { return {data, size}; }
};
const InternedName* intern(std::string_view text);
// The name prefix + decimal n + suffix, the same one intern gives for that text.
const InternedName* internNumbered(std::string_view prefix, std::size_t n, std::string_view suffix);
extern const InternedName kEmptyName;
}  // namespace detail

// A symbol: predicate names, constants and variables alike. Each distinct UTF-8 name is stored
// once, so a Var is one pointer: copies and equality cost nothing, and it hashes as its pointer.
class Var {
 public:
  Var() noexcept : name_(&detail::kEmptyName) {}
  explicit Var(std::string_view name) : name_(detail::intern(name)) {}
  // The symbol named prefix, then n in decimal, then suffix. The stages make their new names this
  // way by the million; for the prefixes they use it costs no lookup in the table of all names.
  static Var numbered(std::string_view prefix, std::size_t n, std::string_view suffix) {
    return Var(detail::internNumbered(prefix, n, suffix));
  }

  std::string_view name() const noexcept { return name_->text(); }
  // What identifies the symbol: equal symbols, and only they, have the same one.
  const void* identity() const noexcept { return name_; }

  friend bool operator==(const Var& a, const Var& b) noexcept { return a.name_ == b.name_; }
  // By name, code point by code point (UTF-8 byte order is code-point order).
  friend std::strong_ordering operator<=>(const Var& a, const Var& b) noexcept {
    if (a.name_ == b.name_) return std::strong_ordering::equal;
    return a.name().compare(b.name()) <=> 0;
  }

 private:
  explicit Var(const detail::InternedName* name) noexcept : name_(name) {}
  const detail::InternedName* name_;

  friend struct std::hash<Var>;
  friend bool isFirstOrderVar(const Var& v);
};

enum class QuantKind : std::uint8_t { A, E };
enum class BoolKind : std::uint8_t { C, D };

// The six alternatives, in the order every traversal dispatches on.
enum class FormulaKind : std::uint8_t { Atom, Bool, Neg, Quant, TrueF, FalseF };

namespace detail {
// Memory for nodes of a few fixed sizes, see Formulas.cpp.
void* allocateNode(std::size_t size);
void freeNode(void* p, std::size_t size) noexcept;
// The memory the pools hold from the system (none where nodes are not pooled).
std::size_t pooledNodeBytes();

struct Node {
  mutable std::uint32_t refs;
  FormulaKind kind;
  // The BoolKind of a Bool node or the QuantKind of a Quant node, kept here in the header's
  // padding so that those nodes take three words instead of four.
  std::uint8_t subKind;
  // The rest of the padding: an atom's arity, when it is below kLargeArity (see AtomNode); for
  // the other nodes, what kinds of quantifier their subtree holds (kHoldsQuantifier and
  // kHoldsSecondOrderQuantifier), so that a pass can tell in constant time that it would leave a
  // subtree as it is.
  std::uint16_t extra = 0;

  static void* operator new(std::size_t size) { return allocateNode(size); }
  static void operator delete(void* p, std::size_t size) noexcept { freeNode(p, size); }
};
void releaseNode(const Node* node) noexcept;

inline constexpr std::uint16_t kHoldsQuantifier = 1;
inline constexpr std::uint16_t kHoldsSecondOrderQuantifier = 2;
}  // namespace detail

class Formula;
namespace detail {
// Lets go of the node a handle inside a node holds, leaving the handle empty. Only for a pass
// that owns the node holding the handle exclusively and needs nothing below it any more; such a
// node may afterwards only be asked for its kinds and compared by identity, then released.
void releaseHandle(const Formula& handle) noexcept;
// Moves the node out of such a handle instead, for a pass that goes on with it.
Formula takeHandle(const Formula& handle) noexcept;
}  // namespace detail

// A handle to an immutable formula node. Copying shares the node; releasing the last handle
// frees the subtree with a worklist, so chains of any depth are torn down without recursion.
class Formula {
 public:
  Formula(const Formula& other) noexcept : node_(other.node_) { ++node_->refs; }
  Formula(Formula&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  Formula& operator=(const Formula& other) noexcept {
    Formula copy(other);
    std::swap(node_, copy.node_);
    return *this;
  }
  Formula& operator=(Formula&& other) noexcept {
    std::swap(node_, other.node_);
    return *this;
  }
  ~Formula() {
    if (node_ != nullptr && --node_->refs == 0) detail::releaseNode(node_);
  }

  // A moved-from handle may only be assigned to or destroyed.
  FormulaKind kind() const noexcept { return node_->kind; }

  // Atom
  const Var& predicate() const;
  std::span<const Var> args() const;
  // Bool
  BoolKind boolKind() const;
  const Formula& left() const;
  const Formula& right() const;
  // Neg
  const Formula& operand() const;
  // Quant
  QuantKind quantKind() const;
  const Var& var() const;
  const Formula& body() const;

  bool isAtom() const noexcept { return kind() == FormulaKind::Atom; }
  bool isBool(BoolKind k) const noexcept { return kind() == FormulaKind::Bool && boolKind() == k; }
  bool isNeg() const noexcept { return kind() == FormulaKind::Neg; }
  bool isQuant(QuantKind k) const noexcept {
    return kind() == FormulaKind::Quant && quantKind() == k;
  }
  bool isTrue() const noexcept { return kind() == FormulaKind::TrueF; }
  bool isFalse() const noexcept { return kind() == FormulaKind::FalseF; }
  // Whether some quantifier, or some quantifier over a predicate, stands in the formula.
  bool holdsQuantifier() const noexcept { return (holdings() & detail::kHoldsQuantifier) != 0; }
  bool holdsSecondOrderQuantifier() const noexcept {
    return (holdings() & detail::kHoldsSecondOrderQuantifier) != 0;
  }

  // Structural equality (iterative, so chains of any depth compare).
  friend bool operator==(const Formula& a, const Formula& b);
  // True when both handles share one node; equal formulas need not.
  bool sameNode(const Formula& other) const noexcept { return node_ == other.node_; }
  // True when this handle is the node's only one.
  bool isUnique() const noexcept { return node_->refs == 1; }

 private:
  explicit Formula(const detail::Node* node) noexcept : node_(node) {}
  // The kHolds... bits of the node; an atom's header holds its arity instead, and no quantifier.
  std::uint16_t holdings() const noexcept { return kind() == FormulaKind::Atom ? 0 : node_->extra; }
  const detail::Node* node_;

  friend Formula Atom(Var predicate, std::span<const Var> args);
  friend Formula Bool(BoolKind kind, Formula left, Formula right);
  friend Formula Neg(Formula operand);
  friend Formula Quant(QuantKind kind, Var var, Formula body);
  friend Formula TrueF();
  friend Formula FalseF();
  friend void detail::releaseNode(const detail::Node* node) noexcept;
  friend void detail::releaseHandle(const Formula& handle) noexcept;
  friend Formula detail::takeHandle(const Formula& handle) noexcept;
  friend bool operator==(const Formula& a, const Formula& b);
};

namespace detail {
// The arguments follow the node in the same allocation.
// An arity of kLargeArity or more is kept in a word of its own between the node and the arguments.
struct AtomNode : Node {
  Var predicate;

  static constexpr std::uint16_t kLargeArity = 0xFFFF;

  static bool isLarge(std::size_t arity) noexcept { return arity >= kLargeArity; }
  std::size_t arity() const noexcept {
    if (extra != kLargeArity) return extra;
    return *reinterpret_cast<const std::size_t*>(this + 1);
  }
  const Var* args() const noexcept {
    const auto* after = reinterpret_cast<const std::byte*>(this + 1);
    if (extra == kLargeArity) after += sizeof(std::size_t);
    return reinterpret_cast<const Var*>(after);
  }
  static std::size_t bytes(std::size_t arity) noexcept {
    return sizeof(AtomNode) + (isLarge(arity) ? sizeof(std::size_t) : 0) + arity * sizeof(Var);
  }
};
struct BoolNode : Node {
  Formula left, right;
};
struct NegNode : Node {
  Formula operand;
};
struct QuantNode : Node {
  Var var;
  Formula body;
};
}  // namespace detail

inline const Var& Formula::predicate() const {
  return static_cast<const detail::AtomNode*>(node_)->predicate;
}
inline std::span<const Var> Formula::args() const {
  auto* a = static_cast<const detail::AtomNode*>(node_);
  return {a->args(), a->arity()};
}
inline BoolKind Formula::boolKind() const { return static_cast<BoolKind>(node_->subKind); }
inline const Formula& Formula::left() const {
  return static_cast<const detail::BoolNode*>(node_)->left;
}
inline const Formula& Formula::right() const {
  return static_cast<const detail::BoolNode*>(node_)->right;
}
inline const Formula& Formula::operand() const {
  return static_cast<const detail::NegNode*>(node_)->operand;
}
inline QuantKind Formula::quantKind() const { return static_cast<QuantKind>(node_->subKind); }
inline const Var& Formula::var() const { return static_cast<const detail::QuantNode*>(node_)->var; }
inline const Formula& Formula::body() const {
  return static_cast<const detail::QuantNode*>(node_)->body;
}

// A map from symbols to values, for the scope tables that the traversals consult at every atom:
// open addressing over the symbols' identities, so that a lookup is a multiplication and a probe
// or two, and erasing keeps the table as small as what is in scope.
template <class T>
class VarMap {
 public:
  T* find(const Var& key) {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = home(key.identity());; i = next(i)) {
      Slot& slot = slots_[i];
      if (slot.key == nullptr) return nullptr;
      if (slot.key == key.identity()) return &slot.value;
    }
  }
  const T* find(const Var& key) const { return const_cast<VarMap*>(this)->find(key); }

  // The value for key, made with T{} if there was none.
  T& operator[](const Var& key) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    for (std::size_t i = home(key.identity());; i = next(i)) {
      Slot& slot = slots_[i];
      if (slot.key == key.identity()) return slot.value;
      if (slot.key == nullptr) {
        slot.key = key.identity();
        ++count_;
        return slot.value;
      }
    }
  }

  void erase(const Var& key) {
    if (slots_.empty()) return;
    std::size_t i = home(key.identity());
    while (slots_[i].key != key.identity()) {
      if (slots_[i].key == nullptr) return;
      i = next(i);
    }
    // Linear probing without tombstones: later entries of the run that could live in the hole
    // move back into it.
    for (std::size_t j = next(i); slots_[j].key != nullptr; j = next(j)) {
      std::size_t h = home(slots_[j].key);
      if (((j - h) & mask()) >= ((j - i) & mask())) {
        slots_[i] = std::move(slots_[j]);
        i = j;
      }
    }
    slots_[i] = Slot{};
    --count_;
  }

 private:
  struct Slot {
    const void* key = nullptr;
    T value{};
  };

  std::size_t mask() const { return slots_.size() - 1; }
  std::size_t next(std::size_t i) const { return (i + 1) & mask(); }
  std::size_t home(const void* key) const {
    auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    return static_cast<std::size_t>((bits >> 3) * 0x9E3779B97F4A7C15ull >> 32) & mask();
  }

  void grow() {
    std::size_t size = std::max<std::size_t>(16, slots_.size() * 2);
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
    for (Slot& slot : old) {
      if (slot.key == nullptr) continue;
      std::size_t i = home(slot.key);
      while (slots_[i].key != nullptr) i = next(i);
      slots_[i] = std::move(slot);
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

// Long chains of connectives (a conjunction of a million clauses, a million sentences) would make
// a recursive pass as deep as the chain. A pass hands such a chain to foldChain, which walks it
// with an explicit stack: operand(g) is called on each operand that is not itself a chain node
// (inChain), in the order a left-to-right recursion would reach them, and combine(node, l, r)
// makes each chain node's result from its operands' results.
//
// operand also learns whether the pass owns its operand exclusively. When it owns the root
// (owned), the fold lets go of each operand and chain node it owns as soon as their results are
// made, so that a pass over a large tree frees the old tree while it builds the new one; combine
// then finds those operands' handles empty and may only compare them by identity.
template <class R, class InChain, class Operand, class Combine>
R foldChain(const Formula& root, InChain inChain, Operand operand, Combine combine,
            bool owned = false) {
  struct Frame {
    const Formula* node;
    int stage;  // 0: left operand next, 1: right operand next, 2: both done
    bool owned;
  };
  std::vector<Frame> frames{{&root, 0, owned}};
  std::vector<R> results;
  while (!frames.empty()) {
    Frame& top = frames.back();
    const Formula* node = top.node;
    if (top.stage == 2) {
      R r = std::move(results.back());
      results.pop_back();
      R l = std::move(results.back());
      results.pop_back();
      frames.pop_back();
      results.push_back(combine(*node, std::move(l), std::move(r)));
      if (!frames.empty() && frames.back().owned) detail::releaseHandle(*node);
      continue;
    }
    const Formula& next = top.stage == 0 ? node->left() : node->right();
    ++top.stage;
    bool nextOwned = top.owned && next.isUnique();
    if (inChain(next)) {
      frames.push_back({&next, 0, nextOwned});
    } else {
      results.push_back(operand(next, nextOwned));
      if (top.owned) detail::releaseHandle(next);
    }
  }
  return std::move(results.back());
}

// A pass over a chain node f: combine makes its result from its operands' results, which operand
// makes (told, as in foldChain, whether the pass owns each operand exclusively). A long chain is
// handed to foldChain; a short one, such as the connectives of one clause, is recursed over.
template <class R, class InChain, class Operand, class Combine>
R passOverChain(const Formula& f, InChain inChain, bool owned, Operand operand, Combine combine);

// The length from which chains and quantifier runs are folded instead of recursed over. The fuzz
// and sanitizer builds fold nearly all of them, so that small inputs reach the folding paths too.
#ifdef QUORBEL_FOLD_SHORT_RUNS
inline constexpr int kFoldLength = 2;
#else
inline constexpr int kFoldLength = 16;
#endif

// Whether the chain at f (a chain node) goes on for at least `length` nodes straight down one
// side: the chains worth a foldChain. Short ones, such as the connectives of one clause, are
// cheaper to recurse over.
template <class InChain>
bool isLongChain(const Formula& f, InChain inChain, int length = kFoldLength) {
  const Formula* g = &f;
  int n = 1;
  while (n < length && inChain(g->left())) g = &g->left(), ++n;
  if (n == length) return true;
  g = &f;
  n = 1;
  while (n < length && inChain(g->right())) g = &g->right(), ++n;
  return n == length;
}

// The same for a run of nested quantifiers, such as the million second-order existentials a
// theory of a million sentences has once they are moved out: enter(q) is called on each
// quantifier of the run from the outside in, operand(body, owned) on the innermost one's body,
// and combine(q, result) on each quantifier from the inside out.
template <class R, class Enter, class Operand, class Combine>
R foldQuantifierRun(const Formula& root, bool owned, Enter enter, Operand operand,
                    Combine combine) {
  std::vector<const Formula*> run;
  const Formula* g = &root;
  while (g->kind() == FormulaKind::Quant) {
    enter(*g);
    run.push_back(g);
    owned = owned && g->isUnique();
    g = &g->body();
  }
  R result = operand(*g, owned);
  for (auto it = run.rbegin(); it != run.rend(); ++it) result = combine(**it, std::move(result));
  return result;
}

// Whether at least `length` quantifiers stand nested at f: the runs worth a foldQuantifierRun.
inline bool isLongQuantifierRun(const Formula& f, int length = kFoldLength) {
  const Formula* g = &f;
  for (int n = 0; n < length; ++n, g = &g->body()) {
    if (g->kind() != FormulaKind::Quant) return false;
  }
  return true;
}

template <class R, class InChain, class Operand, class Combine>
R passOverChain(const Formula& f, InChain inChain, bool owned, Operand operand, Combine combine) {
  bool below = owned && f.isUnique();
  // The fold lets go of the parts of a root it is told it owns: f, shared with another place (as
  // both copies of a "<=>" operand are), must stay whole.
  if (isLongChain(f, inChain)) return foldChain<R>(f, inChain, operand, combine, below);
  R l = operand(f.left(), below);
  R r = operand(f.right(), below);
  return combine(f, std::move(l), std::move(r));
}

// The same for a quantifier f, with enter and combine as in foldQuantifierRun.
template <class R, class Enter, class Operand, class Combine>
R passOverQuantifier(const Formula& f, bool owned, Enter enter, Operand operand, Combine combine) {
  if (isLongQuantifierRun(f)) return foldQuantifierRun<R>(f, owned, enter, operand, combine);
  enter(f);
  return combine(f, operand(f.body(), owned && f.isUnique()));
}

inline bool isBoolNode(const Formula& f) { return f.kind() == FormulaKind::Bool; }

// Constructors, one per alternative, fields in their order.
Formula Atom(Var predicate, std::span<const Var> args);
inline Formula Atom(Var predicate, std::initializer_list<Var> args) {
  return Atom(predicate, std::span<const Var>(args.begin(), args.size()));
}
Formula Bool(BoolKind kind, Formula left, Formula right);
Formula Neg(Formula operand);
Formula Quant(QuantKind kind, Var var, Formula body);
Formula TrueF();
Formula FalseF();

// A name beginning with an upper-case or title-case letter is a first-order variable.
bool isFirstOrderVar(const Var& v);
// A name beginning "in_" or "In_" is given by the instance and may occur free.
bool isInputSymbol(const Var& v);

// Builders.
Formula neg(const Formula& f);  // removes one negation, otherwise negates
Formula quantifyAll(QuantKind kind, const std::vector<Var>& vars, const Formula& body);
Formula conj(const std::vector<Formula>& fs);  // right-nested, folding constants locally
Formula disj(const std::vector<Formula>& fs);
Formula impl(const Formula& a, const Formula& b);  // Bool D (neg a) b

// Textual form.
std::string unquoteName(std::string_view s);
std::string showVar(const Var& v);
std::string showFormula(const Formula& f);
std::string showParenthesized(const Formula& f);
std::string showConjunct(const Formula& f);
std::string showDisjunct(const Formula& f);
std::string showNegArg(const Formula& f);
std::string showQuantBody(const Formula& f);
// Appends the textual form of f to out; what the show functions use, without copies.
void appendFormula(std::string& out, const Formula& f);
void appendVar(std::string& out, const Var& v);
void appendAtom(std::string& out, const Formula& atom);

}  // namespace quorbel

template <>
struct std::hash<quorbel::Var> {
  std::size_t operator()(const quorbel::Var& v) const noexcept {
    return std::hash<const void*>()(v.name_);
  }
};
