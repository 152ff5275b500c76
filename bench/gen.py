#!/usr/bin/env python3
"""Writes a large specification of the shape users write, with about N clauses.

shape "prefix": one sentence whose second-order prefix p0..p4 stands over a long conjunction of
universally quantified clauses over input symbols and the prefix's predicates (some heads need
Tseitin atoms, some have conditions, every 500th conjunct is a nested level), followed by N/10
sentences over input symbols only.
shape "sentences": N sentences, each its own second-order prefix over one clause (the normal form
moves every prefix out of the conjunction one step at a time, so this shape costs more than linear
time by the rules themselves).
"""
import sys

def clause(i, a=None, b=None):
    k = i % 4
    a = a or f"p{i % 5}"
    b = b or f"p{(i + 1) % 5}"
    if k == 0:
        return f"( ! X : ! Y : in_e(X, Y) => {a}(X) | ~ {b}(Y) )"
    if k == 1:
        return f"( ! X : in_v(X) => {a}(X) | ( {b}(X) & {a}(X) ) )"
    if k == 2:
        return f"( ! X : in_v(X) => ( ? Y : in_e(X, Y) & {a}(Y) ) )"
    return f"( ! X : in_v(X) & ~ in_w(X) => ~ {a}(X) | {b}(X) )"

def nested(i):
    return f"~ ( ? q : ! X : in_v(X) => q(X) | ~ p{i % 5}(X) )"

def main():
    n = int(sys.argv[1])
    shape = sys.argv[2] if len(sys.argv) > 2 else "prefix"
    out = sys.stdout
    if shape == "sentences":
        for i in range(n):
            out.write(f"? s : {clause(i, 's', 's')}.\n")
        return
    out.write("// generated benchmark specification\n? p0 : ? p1 : ? p2 : ? p3 : ? p4 :\n")
    for i in range(n):
        sep = "  " if i == 0 else "& "
        out.write(sep + (nested(i) if i % 500 == 499 else clause(i)) + "\n")
    out.write(".\n")
    for i in range(n // 10):
        out.write(f"! X : in_v(X) & in_e(X, X) => in_w(X) | ~ in_u{i % 7}(X).\n")

if __name__ == "__main__":
    main()
