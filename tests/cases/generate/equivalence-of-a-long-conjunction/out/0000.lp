- false.
true.
false :- in_a0() , in_a1() , in_a2() , in_a3() , in_a4() , in_a5() , in_a6() , in_a7() , in_a8() , in_a9() , in_a10() , in_a11() , in_a12() , in_a13() , in_a14() , in_a15() , in_a16() , not in_b().
false :- in_b() , not in_a0().
false :- in_b() , not in_a1().
false :- in_b() , not in_a2().
false :- in_b() , not in_a3().
false :- in_b() , not in_a4().
false :- in_b() , not in_a5().
false :- in_b() , not in_a6().
false :- in_b() , not in_a7().
false :- in_b() , not in_a8().
false :- in_b() , not in_a9().
false :- in_b() , not in_a10().
false :- in_b() , not in_a11().
false :- in_b() , not in_a12().
false :- in_b() , not in_a13().
false :- in_b() , not in_a14().
false :- in_b() , not in_a15().
false :- in_b() , not in_a16().
