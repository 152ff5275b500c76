% EXISTS hv_0_q: (hv_0_q_ct, hv_0_q_pt) = (LOWER, UPPER) 
% EXISTS hv_1_r: (hv_1_r_ct, hv_1_r_pt) = (LOWER, UPPER) 
- false.
true.
hv_tseitin_2() | hv_1_r() :- not in_a().
 - hv_tseitin_2() :- in_a().
 - hv_tseitin_2() |  - hv_1_r().
hv_tseitin_1() |  - hv_0_q() | hv_tseitin_2().
 - hv_tseitin_1() |  hv_0_q().
 - hv_tseitin_1() |  - hv_tseitin_2().
hv_1_r() | hv_tseitin_1().
