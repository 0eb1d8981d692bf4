// Bodies of the model dumps sent to the front end.
#pragma once

void SendStateDumpBody();
// Grid section 1-5 without its message code and end marker.
void SendGridSectionBody(int section);
