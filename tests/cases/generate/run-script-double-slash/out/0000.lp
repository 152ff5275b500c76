- false.
true.
