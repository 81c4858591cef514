add_dependencies(${target} make-repository)
