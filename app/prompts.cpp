#include "app/prompts.h"

namespace rcterm {

Prompts::~Prompts() = default;

}  // namespace rcterm
