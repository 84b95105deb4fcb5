# Every target of the project is built with these.
add_compile_options(-Wall -Wextra -Werror)
