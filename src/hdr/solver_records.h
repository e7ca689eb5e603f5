#ifndef QEN_SOLVER_RECORDS_H
#define QEN_SOLVER_RECORDS_H
// Small records of a solver run: the element and material point in hand,
// free edges, beads, bend lines and loaded edges. Arrays inside are 0-based
// C arrays; their comments give the 1-based meaning.

// The element in hand.
struct solver_element {
  int element_type;             // ntype of the element
  int element_number;           // position in the solver's element order
  int element_label;
  int node_count;
  int perimeter_node_count;     // number_of_sides of the type
  int nodes[9];                 // |lnods| of all 9 entries
  int neighbours[8];            // the element's row of iside
  double part[9][3];            // nodal_coordinates per node
  double blank[9][3];           // nodes_on_blank per node (tube seam shifted)
  double binder[9][3];          // nodes_on_binder per node
  double unfolded[9][2];        // nodes_on_unfolded_binder per node
  double blank_shift[9][2];     // blank minus unfolded binder, x and y
  double binder_shift[9][2];    // binder minus part, x and y
  double span1[3];
  double span2[3];
};

// The integration point in hand.
struct solver_mat_point {
  int element_number;
  double part_position[3];
  double binder_position[3];
  double unfolded_displacement[2];
  double binder_offset[2];
  double thickness;
  double friction_coefficient;  // block XXIX value, 0.1 without the block
  double strength;
  double normal_anisotropy;
  double stability_limit;
  double minus_second_principal;
  double minus_first_principal;
  double anisotropy_matrix[4][4];
  double anisotropy_coefficients[3];
  double previous_strain[3];
  double stress[3];
  double equivalent_strain;
  double equivalent_stress;
};

// Initial rotation of one element (the frame angle it starts from).
struct solver_initial_rotation {
  int set_flag;                 // 1 once the rotation is known
  int pass;                     // propagation pass that set it, 0 for seeds
  double rotation;              // radians, used as the frame angle
  double own_angle;             // angle of the element's own frame
};

// One element edge without a neighbouring element.
struct solver_free_edge {
  int element;
  int node1, node2;
  int zero1;
  int local1, local2;           // positions in the element's perimeter order
  int zero2;
  int nearest_point[3];         // nearest in-plane integration point per station
  int neighbour1, neighbour2;   // free edges at the first and second end
  double unused1[6];
  double normal[3][2];          // unit in-plane normal on the blank per station
  double unused2[6];
  double natural1[2], natural2[2];
  double spare;
  double cross_section;
};

struct solver_bendline {
  int element;
  int nearest_point[3];
  double start[2], end[2];      // natural coordinates (s, t)
  double direction[2];
  double normal[3][2];
  double start_part[3], end_part[3];
  double part_vector[3];
  double part_length;
  double bend_radius;
  double friction;
  double force_coefficient;
};

struct solver_drawbead {
  int element;
  int flag_word;
  double start[2], end[2];
  double start_part[3], end_part[3];
  double force_per_length;
  double strain_offset;
};

struct solver_lockedbead {
  int node;
  double displacement[3];
};

// A blank-holder force edge acting on the element in hand.
struct solver_bhf_loaded {
  int loaded_element;           // 0 marks an empty record
  int edge_nodes[3];
  int node_positions[3];        // 1..9 in the element's connectivity
  double edge_forces[6];        // bh_force(1..3, 1..2)
  double edge_length;
  int station_point[3];         // working values of the element pass
  double natural_first[2];
  double natural_last[2];
};

// The drawbead piece acting on the element in hand.
struct solver_drawbead_loaded {
  int flag;                     // 0 = none
  double force;
  double entry[2];
  double exit[2];
};

#endif
