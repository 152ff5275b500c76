% A cycle of four vertices.
in_vertex(1..4).
in_edge(1, 2). in_edge(2, 3). in_edge(3, 4). in_edge(4, 1).
