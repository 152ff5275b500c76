#include "Formulas.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>

#include "Error.h"
#include "Text.h"

namespace quorbel {

namespace detail {

// Large theories make and drop nodes by the million, all of a few small sizes. Nodes are carved
// from slabs of one size each; a slab keeps its own dropped cells and a count of its live ones, so
// that making or dropping a node is a few pointer moves, the cells of a dropped tree serve the next
// one, and a slab whose nodes are all gone goes back to the system: while the output of a large
// theory grows, the tree it is printed from shrinks, and the two share the memory. The pools are
// process-wide because nodes are shared freely between the stages; the translation runs on one
// thread at a time, so they take no lock.
// Under AddressSanitizer every node is its own allocation, so that it can check each one.
namespace {

constexpr std::size_t kGrain = 8;        // every node type's alignment divides it
constexpr std::size_t kPooledSizes = 8;  // 8, 16, ..., 64 bytes
constexpr std::size_t kSlabBytes = std::size_t{2} << 20;
// Emptied slabs kept for reuse, so that a pass that drops and makes nodes in turn does not hand
// slabs back and forth with the system.
constexpr std::size_t kSpareSlabs = 8;
// How many slabs the pools hold before they count as large (see mapSlab).
constexpr std::size_t kSmallPoolSlabs = 16;

struct FreeCell {
  FreeCell* next;
};

// At the start of each slab, which is aligned to its size so that a cell finds its slab.
struct alignas(64) Slab {
  FreeCell* free = nullptr;  // dropped cells
  std::byte* fresh;          // the cells never handed out begin here
  std::uint32_t live = 0;
  bool listed = false;  // in its pool's list of slabs with room
  Slab* prev = nullptr;
  Slab* next = nullptr;

  Slab() : fresh(reinterpret_cast<std::byte*>(this) + sizeof(Slab)) {}
  std::byte* end() { return reinterpret_cast<std::byte*>(this) + kSlabBytes; }
  bool hasRoom(std::size_t size) {
    return free != nullptr || static_cast<std::size_t>(end() - fresh) >= size;
  }
};

Slab* slabOf(void* cell) {
  return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(cell) & ~(kSlabBytes - 1));
}

// Memory of kSlabBytes aligned to kSlabBytes, straight from the system so that handing it back
// frees it at once. Once the pools are large, slabs are asked for in huge pages: a large tree then
// costs far fewer page faults, while a small run keeps to the pages it touches.
void* mapSlab(bool large) {
  std::size_t span = 2 * kSlabBytes;
  void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  auto at = reinterpret_cast<std::uintptr_t>(p);
  std::uintptr_t aligned = (at + kSlabBytes - 1) & ~(kSlabBytes - 1);
  if (aligned > at) ::munmap(p, aligned - at);
  std::uintptr_t tail = aligned + kSlabBytes;
  if (at + span > tail) ::munmap(reinterpret_cast<void*>(tail), at + span - tail);
  if (large) ::madvise(reinterpret_cast<void*>(aligned), kSlabBytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

class NodePools {
 public:
  void* allocate(std::size_t size) {
    Pool& pool = pools_[size / kGrain - 1];
    Slab* slab = pool.current;
    if (slab == nullptr || !slab->hasRoom(size)) slab = nextSlab(pool);
    ++slab->live;
    if (FreeCell* cell = slab->free) {
      slab->free = cell->next;
      return cell;
    }
    std::byte* cell = slab->fresh;
    slab->fresh += size;
    return cell;
  }

  void release(void* p, std::size_t size) noexcept {
    Pool& pool = pools_[size / kGrain - 1];
    Slab* slab = slabOf(p);
    auto* cell = static_cast<FreeCell*>(p);
    cell->next = slab->free;
    slab->free = cell;
    --slab->live;
    if (slab == pool.current) return;
    if (slab->live == 0) {
      unlist(pool, slab);
      retire(slab);
    } else if (!slab->listed) {
      list(pool, slab);
    }
  }

  std::size_t mappedBytes() const { return mapped_ * kSlabBytes; }

 private:
  struct Pool {
    Slab* current = nullptr;
    Slab* roomy = nullptr;  // the other slabs with dropped cells, most recent first
  };

  Slab* nextSlab(Pool& pool) {
    Slab* slab = pool.roomy;
    if (slab != nullptr) {
      unlist(pool, slab);
    } else if (spareCount_ > 0) {
      slab = ::new (spare_[--spareCount_]) Slab;
    } else {
      slab = ::new (mapSlab(mapped_ >= kSmallPoolSlabs)) Slab;
      ++mapped_;
    }
    // The slab given up is full: it is listed again when one of its cells is dropped.
    pool.current = slab;
    return slab;
  }

  static void list(Pool& pool, Slab* slab) noexcept {
    slab->listed = true;
    slab->prev = nullptr;
    slab->next = pool.roomy;
    if (pool.roomy != nullptr) pool.roomy->prev = slab;
    pool.roomy = slab;
  }

  static void unlist(Pool& pool, Slab* slab) noexcept {
    if (!slab->listed) return;
    slab->listed = false;
    if (slab->prev != nullptr) slab->prev->next = slab->next;
    if (slab->next != nullptr) slab->next->prev = slab->prev;
    if (pool.roomy == slab) pool.roomy = slab->next;
  }

  void retire(Slab* slab) noexcept {
    slab->~Slab();
    if (spareCount_ < kSpareSlabs) {
      spare_[spareCount_++] = slab;
      return;
    }
    ::munmap(slab, kSlabBytes);
    --mapped_;
  }

  std::array<Pool, kPooledSizes> pools_;
  // Reserved up front, so that retiring a slab never allocates.
  std::array<Slab*, kSpareSlabs> spare_{};
  std::size_t spareCount_ = 0;
  std::size_t mapped_ = 0;
};

// Trivially destructible and constant-initialised, so that it is usable before any other static
// is made and after every other one is gone, and costs no check of its own at each use.
constinit NodePools pools;
static_assert(std::is_trivially_destructible_v<NodePools>);

NodePools& nodePools() { return pools; }

constexpr std::size_t roundedSize(std::size_t size) {
  return (size + kGrain - 1) / kGrain * kGrain;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

}  // namespace

void* allocateNode(std::size_t size) {
  std::size_t rounded = roundedSize(size);
  if (!kPooled || rounded > kPooledSizes * kGrain) return ::operator new(size);
  return nodePools().allocate(rounded);
}

void freeNode(void* p, std::size_t size) noexcept {
  std::size_t rounded = roundedSize(size);
  if (!kPooled || rounded > kPooledSizes * kGrain) return ::operator delete(p);
  nodePools().release(p, rounded);
}

std::size_t pooledNodeBytes() { return kPooled ? nodePools().mappedBytes() : 0; }

// The names of a run: a few million at most, each looked up once per occurrence in the input and
// once per name the stages make. Process-wide like the nodes that hold them, and never torn down,
// so that a Var stays valid for as long as anything holds it; one thread at a time uses it.
namespace {

class NameTable {
 public:
  const InternedName* intern(std::string_view text) {
    Shape shape = shapeOf(text);
    if (shape.family != nullptr) {
      if (const InternedName* name = findNumbered(*shape.family, shape.number, text)) return name;
    }
    auto [name, added] = internInTable(text);
    if (added && shape.family != nullptr) shape.family->inTable = true;
    return name;
  }

  const InternedName* internNumbered(std::string_view prefix, std::size_t n,
                                     std::string_view suffix) {
    std::string& text = scratch_;
    text.assign(prefix);
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    text += suffix;
    Family* family = familyOf(prefix);
    // A suffix beginning with a digit would make the number read back differently.
    if (family == nullptr || (!suffix.empty() && isDigit(suffix.front()))) return intern(text);
    if (const InternedName* name = findNumbered(*family, n, text)) return name;
    // The input may have spelled this very name; it is the same symbol then.
    InternedName* name = family->inTable ? findInTable(text) : nullptr;
    if (name == nullptr) name = newName(text);
    if (family->byNumber.size() <= n) {
      family->byNumber.resize(std::max(n + 1, family->byNumber.size() * 2));
    }
    name->sameNumber = family->byNumber[n];
    family->byNumber[n] = name;
    return name;
  }

 private:
  struct Slot {
    InternedName* name = nullptr;
    std::size_t hash = 0;
  };

  // The names that the stages number are kept apart from the hash table, in one list per prefix
  // and number: a name of the form prefix, number, rest (the number in decimal without leading
  // zeros, the rest not beginning with a digit) is found there when it was made by
  // internNumbered, and in the table otherwise. No text has that form for two of the prefixes.
  struct Family {
    std::string_view prefix;
    // Shared by the families whose numbers come from one counter, so that each number takes one
    // slot; the texts in a list tell the names apart.
    std::vector<InternedName*>& byNumber;
    // Whether the table holds some name of this form, which internNumbered must then look for.
    bool inTable = false;
  };
  struct Shape {
    Family* family = nullptr;
    std::size_t number = 0;
  };

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // Names are short: a word-at-a-time mix is several times cheaper than the library's byte hash.
  static std::size_t hashOf(std::string_view text) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    const char* p = text.data();
    std::size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      h = (h ^ w) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < n; ++i) {
      tail |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    return static_cast<std::size_t>(h);
  }

  Family* familyOf(std::string_view prefix) {
    for (Family& f : families_) {
      if (f.prefix == prefix) return &f;
    }
    return nullptr;
  }

  Shape shapeOf(std::string_view text) {
    for (Family& f : families_) {
      if (!text.starts_with(f.prefix)) continue;
      std::size_t at = f.prefix.size();
      if (at >= text.size() || !isDigit(text[at])) continue;
      std::size_t n = 0;
      std::size_t first = at;
      for (; at < text.size() && isDigit(text[at]); ++at) {
        std::size_t digit = static_cast<std::size_t>(text[at] - '0');
        if (n > (SIZE_MAX - digit) / 10) return {};
        n = n * 10 + digit;
      }
      if (text[first] == '0' && at - first > 1) return {};
      return {&f, n};
    }
    return {};
  }

  static const InternedName* findNumbered(const Family& family, std::size_t n,
                                          std::string_view text) {
    if (n >= family.byNumber.size()) return nullptr;
    for (const InternedName* name = family.byNumber[n]; name != nullptr; name = name->sameNumber) {
      if (name->text() == text) return name;
    }
    return nullptr;
  }

  InternedName* newName(std::string_view text) {
    std::size_t at = 0;
    bool firstOrder = text::isUpperOrTitle(text::nextCodePoint(text, at));
    names_.push_back({store(text), text.size(), firstOrder});
    return &names_.back();
  }

  // A copy of the text in blocks that are never freed, so that millions of short names cost no
  // allocation each.
  const char* store(std::string_view text) {
    if (text.size() > kBlockBytes / 4) {
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
      std::memcpy(blocks_.back().get(), text.data(), text.size());
      return blocks_.back().get();
    }
    if (text.size() > blockLeft_) {
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
      blockAt_ = blocks_.back().get();
      blockLeft_ = kBlockBytes;
    }
    char* at = blockAt_;
    std::memcpy(at, text.data(), text.size());
    blockAt_ += text.size();
    blockLeft_ -= text.size();
    return at;
  }

  InternedName* findInTable(std::string_view text) {
    if (slots_.empty()) return nullptr;
    std::size_t hash = hashOf(text);
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.name == nullptr) return nullptr;
      if (slot.hash == hash && slot.name->text() == text) return slot.name;
    }
  }

  std::pair<InternedName*, bool> internInTable(std::string_view text) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    std::size_t hash = hashOf(text);
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.name == nullptr) {
        slot = {newName(text), hash};
        ++count_;
        return {slot.name, true};
      }
      if (slot.hash == hash && slot.name->text() == text) return {slot.name, false};
    }
  }

  void grow() {
    std::vector<Slot> old =
        std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(1024, slots_.size() * 2)));
    for (const Slot& slot : old) {
      if (slot.name == nullptr) continue;
      std::size_t i = slot.hash & (slots_.size() - 1);
      while (slots_[i].name != nullptr) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = slot;
    }
  }

  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* blockAt_ = nullptr;
  std::size_t blockLeft_ = 0;
  std::string scratch_;  // the text of the numbered name being made
  std::deque<InternedName> names_;
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  // First-order and higher-order bound names draw their numbers from one counter.
  std::vector<InternedName*> boundNumbers_;
  std::vector<InternedName*> tseitinNumbers_;
  std::array<Family, 3> families_{
      {{"FO_", boundNumbers_}, {"hv_", boundNumbers_}, {"hv_tseitin_", tseitinNumbers_}}};
};

}  // namespace

const InternedName kEmptyName{"", 0, false};

namespace {

NameTable& nameTable() {
  static NameTable* table = new NameTable;
  return *table;
}

}  // namespace

const InternedName* intern(std::string_view text) {
  if (text.empty()) return &kEmptyName;
  return nameTable().intern(text);
}

const InternedName* internNumbered(std::string_view prefix, std::size_t n,
                                   std::string_view suffix) {
  return nameTable().internNumbered(prefix, n, suffix);
}

namespace {

// A node of a wide tree waiting to be freed, kept in the memory of the Bool node above it, which
// has just given up its operands: releasing needs no memory of its own, so a tree can be torn down
// while memory is short (when an allocation has failed and the failure unwinds, say).
struct PendingCell {
  const Node* waiting;
  PendingCell* below;
};
static_assert(sizeof(PendingCell) <= sizeof(BoolNode) && alignof(PendingCell) <= alignof(BoolNode));

}  // namespace

void releaseNode(const Node* node) noexcept {
  PendingCell* pending = nullptr;
  const Node* next = node;
  while (next != nullptr || pending != nullptr) {
    if (next == nullptr) {
      PendingCell* cell = pending;
      next = cell->waiting;
      pending = cell->below;
      freeNode(cell, sizeof(BoolNode));
    }
    const Node* current = next;
    next = nullptr;
    // Takes the child out of its handle, so that deleting the node does not recurse into it; the
    // result is the child when this was its last handle.
    auto take = [](const Formula& child) -> const Node* {
      const Node* c = std::exchange(const_cast<Formula&>(child).node_, nullptr);
      return c != nullptr && --c->refs == 0 ? c : nullptr;
    };
    switch (current->kind) {
      case FormulaKind::Atom: {
        auto* a = static_cast<const AtomNode*>(current);
        freeNode(const_cast<AtomNode*>(a), AtomNode::bytes(a->arity()));
        break;
      }
      case FormulaKind::Bool: {
        auto* b = const_cast<BoolNode*>(static_cast<const BoolNode*>(current));
        const Node* l = take(b->left);
        const Node* r = take(b->right);
        if (l != nullptr && r != nullptr) {
          // A chain is followed on its left; the right operand waits in this node's memory.
          b->~BoolNode();
          pending = ::new (static_cast<void*>(b)) PendingCell{r, pending};
          next = l;
          break;
        }
        next = l != nullptr ? l : r;
        delete b;
        break;
      }
      case FormulaKind::Neg: {
        auto* n = static_cast<const NegNode*>(current);
        next = take(n->operand);
        delete n;
        break;
      }
      case FormulaKind::Quant: {
        auto* q = static_cast<const QuantNode*>(current);
        next = take(q->body);
        delete q;
        break;
      }
      case FormulaKind::TrueF:
      case FormulaKind::FalseF:
        delete current;
        break;
    }
  }
}

Formula takeHandle(const Formula& handle) noexcept {
  return Formula(std::exchange(const_cast<Formula&>(handle).node_, nullptr));
}

void releaseHandle(const Formula& handle) noexcept {
  const Node* n = std::exchange(const_cast<Formula&>(handle).node_, nullptr);
  if (n != nullptr && --n->refs == 0) releaseNode(n);
}

}  // namespace detail

static_assert(sizeof(Formula) == sizeof(const detail::Node*),
              "a handle is exactly its node pointer");
static_assert(sizeof(detail::BoolNode) == 24 && sizeof(detail::QuantNode) == 24 &&
                  sizeof(detail::AtomNode) == 16,
              "a node is its header and its fields, without padding words");
static_assert(alignof(detail::AtomNode) <= 8 && alignof(detail::BoolNode) <= 8 &&
                  alignof(detail::QuantNode) <= 8,
              "nodes fit the pools' grain");

static_assert(std::is_trivially_copyable_v<Var> && std::is_trivially_destructible_v<Var> &&
                  std::is_trivially_destructible_v<detail::AtomNode> &&
                  sizeof(detail::AtomNode) % alignof(Var) == 0 &&
                  sizeof(std::size_t) % alignof(Var) == 0,
              "an atom's arguments are copied in behind it and dropped with it");

Formula Atom(Var predicate, std::span<const Var> args) {
  using detail::AtomNode;
  std::size_t arity = args.size();
  void* memory = detail::allocateNode(AtomNode::bytes(arity));
  bool large = AtomNode::isLarge(arity);
  auto small = static_cast<std::uint16_t>(large ? AtomNode::kLargeArity : arity);
  auto* node = ::new (memory) AtomNode{{1, FormulaKind::Atom, 0, small}, predicate};
  if (large) ::new (static_cast<void*>(node + 1)) std::size_t(arity);
  std::uninitialized_copy(args.begin(), args.end(), const_cast<Var*>(node->args()));
  return Formula(node);
}

Formula Bool(BoolKind kind, Formula left, Formula right) {
  auto holds = static_cast<std::uint16_t>(left.holdings() | right.holdings());
  return Formula(
      new detail::BoolNode{{1, FormulaKind::Bool, static_cast<std::uint8_t>(kind), holds},
                           std::move(left),
                           std::move(right)});
}

Formula Neg(Formula operand) {
  std::uint16_t holds = operand.holdings();
  return Formula(new detail::NegNode{{1, FormulaKind::Neg, 0, holds}, std::move(operand)});
}

Formula Quant(QuantKind kind, Var var, Formula body) {
  // A nameless variable counts as second-order here, which only keeps passes from skipping.
  bool firstOrder = !var.name().empty() && isFirstOrderVar(var);
  auto holds = static_cast<std::uint16_t>(body.holdings() | detail::kHoldsQuantifier |
                                          (firstOrder ? 0 : detail::kHoldsSecondOrderQuantifier));
  return Formula(
      new detail::QuantNode{{1, FormulaKind::Quant, static_cast<std::uint8_t>(kind), holds},
                            std::move(var),
                            std::move(body)});
}

Formula TrueF() { return Formula(new detail::Node{1, FormulaKind::TrueF, 0}); }
Formula FalseF() { return Formula(new detail::Node{1, FormulaKind::FalseF, 0}); }

bool operator==(const Formula& a, const Formula& b) {
  std::vector<std::pair<const Formula*, const Formula*>> pending;
  const Formula* x = &a;
  const Formula* y = &b;
  for (;;) {
    bool descended = false;
    if (!x->sameNode(*y)) {
      if (x->kind() != y->kind()) return false;
      switch (x->kind()) {
        case FormulaKind::Atom:
          if (x->predicate() != y->predicate() || !std::ranges::equal(x->args(), y->args())) {
            return false;
          }
          break;
        case FormulaKind::Bool:
          if (x->boolKind() != y->boolKind()) return false;
          pending.emplace_back(&x->left(), &y->left());
          x = &x->right();
          y = &y->right();
          descended = true;
          break;
        case FormulaKind::Neg:
          x = &x->operand();
          y = &y->operand();
          descended = true;
          break;
        case FormulaKind::Quant:
          if (x->quantKind() != y->quantKind() || x->var() != y->var()) return false;
          x = &x->body();
          y = &y->body();
          descended = true;
          break;
        case FormulaKind::TrueF:
        case FormulaKind::FalseF:
          break;
      }
    }
    if (descended) continue;
    if (pending.empty()) return true;
    std::tie(x, y) = pending.back();
    pending.pop_back();
  }
}

bool isFirstOrderVar(const Var& v) {
  if (v.name().empty()) throw Error("ERROR: Internal error: a symbol with an empty name");
  return v.name_->firstOrder;
}

bool isInputSymbol(const Var& v) {
  std::string_view n = v.name();
  return n.starts_with("in_") || n.starts_with("In_");
}

Formula neg(const Formula& f) {
  if (f.isNeg()) return f.operand();
  return Neg(f);
}

Formula quantifyAll(QuantKind kind, const std::vector<Var>& vars, const Formula& body) {
  Formula result = body;
  for (auto it = vars.rbegin(); it != vars.rend(); ++it) result = Quant(kind, *it, result);
  return result;
}

// conj and disj are duals: each has a unit (TrueF for conj), which vanishes, and an absorbing
// constant, which decides. Both are defined on the list from its front, but each step depends only
// on the first element, the length and the result for the rest, so they are computed from the
// back in one pass, without recursion.
namespace {

Formula chain(const std::vector<Formula>& fs, BoolKind kind) {
  bool isConj = kind == BoolKind::C;
  auto isUnit = [&](const Formula& f) { return isConj ? f.isTrue() : f.isFalse(); };
  auto isAbsorbing = [&](const Formula& f) { return isConj ? f.isFalse() : f.isTrue(); };
  auto absorbing = [&] { return isConj ? FalseF() : TrueF(); };
  std::size_t n = fs.size();
  if (n == 0) return isConj ? TrueF() : FalseF();
  Formula result = fs[n - 1];
  for (std::size_t i = n - 1; i-- > 0;) {
    const Formula& first = fs[i];
    bool two = n - i == 2;
    if (isUnit(first)) {
      // the result for the rest stands
    } else if (isAbsorbing(first)) {
      result = absorbing();
    } else if (two && isUnit(fs[i + 1])) {
      result = first;
    } else if (two && isAbsorbing(fs[i + 1])) {
      result = absorbing();
    } else {
      result = Bool(kind, first, std::move(result));
    }
  }
  return result;
}

}  // namespace

Formula conj(const std::vector<Formula>& fs) { return chain(fs, BoolKind::C); }
Formula disj(const std::vector<Formula>& fs) { return chain(fs, BoolKind::D); }

Formula impl(const Formula& a, const Formula& b) { return Bool(BoolKind::D, neg(a), b); }

namespace {

// What unquoteName gives, as a view into the name.
std::string_view unquotedView(std::string_view s) {
  // Quotes are single bytes that never occur inside a multi-byte character, so counting bytes
  // decides "fewer than two characters" the same way for every name that starts with a quote.
  if (s.size() < 2) return s;
  char q = s.front();
  if (q != '"' && q != '\'') return s;
  if (s.back() == q) return s.substr(1, s.size() - 2);
  return s.substr(1);
}

}  // namespace

std::string unquoteName(std::string_view s) { return std::string(unquotedView(s)); }

std::string showVar(const Var& v) { return unquoteName(v.name()); }

void appendVar(std::string& out, const Var& v) { out += unquotedView(v.name()); }

void appendAtom(std::string& out, const Formula& atom) {
  appendVar(out, atom.predicate());
  out += '(';
  bool first = true;
  for (const Var& a : atom.args()) {
    if (!first) out += ", ";
    first = false;
    appendVar(out, a);
  }
  out += ')';
}

namespace {

// How an operand is printed: bare or bracketed depends on its alternative and on where it stands.
enum class Place { Whole, Conjunct, Disjunct, NegArg };

bool bracketed(Place place, const Formula& f) {
  switch (place) {
    case Place::Whole:
      return false;
    case Place::Conjunct:
      return !(f.isAtom() || f.isNeg() || f.isBool(BoolKind::C));
    case Place::Disjunct:
      return !(f.isAtom() || f.isNeg() || f.isBool(BoolKind::D));
    case Place::NegArg:
      return !f.isAtom();
  }
  return false;
}

void appendAt(std::string& out, const Formula& root, Place rootPlace) {
  // Most formulas printed are single atoms.
  if (root.isAtom()) return appendAtom(out, root);
  // An explicit stack of pending pieces: either a formula in its place or a fixed text.
  struct Piece {
    const Formula* formula;
    Place place;
    const char* text;
  };
  std::vector<Piece> pending{{&root, rootPlace, nullptr}};
  while (!pending.empty()) {
    Piece piece = pending.back();
    pending.pop_back();
    if (piece.formula == nullptr) {
      out += piece.text;
      continue;
    }
    const Formula& f = *piece.formula;
    if (bracketed(piece.place, f)) {
      out += "( ";
      pending.push_back({nullptr, Place::Whole, " )"});
      pending.push_back({&f, Place::Whole, nullptr});
      continue;
    }
    switch (f.kind()) {
      case FormulaKind::Atom:
        appendAtom(out, f);
        break;
      case FormulaKind::Bool: {
        bool c = f.boolKind() == BoolKind::C;
        Place operand = c ? Place::Conjunct : Place::Disjunct;
        pending.push_back({&f.right(), operand, nullptr});
        pending.push_back({nullptr, Place::Whole, c ? " & " : " | "});
        pending.push_back({&f.left(), operand, nullptr});
        break;
      }
      case FormulaKind::Neg:
        out += "~ ";
        pending.push_back({&f.operand(), Place::NegArg, nullptr});
        break;
      case FormulaKind::Quant:
        out += f.quantKind() == QuantKind::A ? "! " : "? ";
        appendVar(out, f.var());
        out += ": ";
        pending.push_back({&f.body(), Place::Whole, nullptr});
        break;
      case FormulaKind::TrueF:
        out += "true";
        break;
      case FormulaKind::FalseF:
        out += "false";
        break;
    }
  }
}

std::string showAt(const Formula& f, Place place) {
  std::string out;
  appendAt(out, f, place);
  return out;
}

}  // namespace

void appendFormula(std::string& out, const Formula& f) { appendAt(out, f, Place::Whole); }
std::string showFormula(const Formula& f) { return showAt(f, Place::Whole); }
std::string showParenthesized(const Formula& f) { return "( " + showFormula(f) + " )"; }
std::string showConjunct(const Formula& f) { return showAt(f, Place::Conjunct); }
std::string showDisjunct(const Formula& f) { return showAt(f, Place::Disjunct); }
std::string showNegArg(const Formula& f) { return showAt(f, Place::NegArg); }
std::string showQuantBody(const Formula& f) { return showAt(f, Place::Whole); }

}  // namespace quorbel
