// Makes the gradient controls known to the form description reader.
#pragma once

void RegisterGXControls();
