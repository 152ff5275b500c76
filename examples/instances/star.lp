% A star: one centre joined to three leaves, and a vertex without edges.
in_vertex(centre). in_vertex(leaf1). in_vertex(leaf2). in_vertex(leaf3). in_vertex(alone).
in_edge(centre, leaf1). in_edge(centre, leaf2). in_edge(centre, leaf3).
