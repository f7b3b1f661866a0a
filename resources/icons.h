// Icons of the program, by name: "app", "document", "tree-item" and the toolbar images.
#pragma once

#include <QIcon>

QIcon LoadResourceIcon(const char* name);
