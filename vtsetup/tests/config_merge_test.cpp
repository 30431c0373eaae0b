#include "config_merge.h"
