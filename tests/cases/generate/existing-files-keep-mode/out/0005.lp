an earlier run
