// The second words of the two-word commands and functions, one table per
// head row and kind. A row's position is what compiled code carries after
// the head opcode and what the head row's dispatcher indexes its array with;
// the rows carry no handlers of their own.
#include "skiv/dictionary/Dictionary.h"
// Hand-laid table: one row a line, kept as written.
// clang-format off

// NewSubTable, second words of the NEW: command.
const OpSpec NewSubTable[] = {
    OpSpec(0, "SIMP", "iiisiii", "family genus species sprite_file image_count first_image plane", categoryAgents,
           "Creates a simple agent of the given classifier and makes it the target.  It shows image_count images of the sprite file, starting at first_image, which become its poses; plane decides which agents it is drawn in front of."),
    OpSpec(1, "COMP", "iiisiii", "family genus species sprite_file image_count first_image plane", categoryCompounds,
           "Creates a compound agent of the given classifier and makes it the target.  The sprite file, image count and first image are those of part 0, which is made with the agent; the plane is that of the first part, and the other parts' planes are relative to it.  Add parts with the @#PAT: DULL@ family of commands."),
    OpSpec(2, "VHCL", "iiisiii", "family genus species sprite_file image_count first_image plane", categoryVehicles,
           "Creates a vehicle of the given classifier and makes it the target.  A vehicle is a compound agent that carries passengers: the sprite file, image count and first image are those of part 0, and the plane is that of the first part, the other parts' planes being relative to it.  See @#CABN@."),
    OpSpec(3, "CREA", "iaiii", "family gene_agent gene_slot sex variant", categoryRudedevav,
           "Makes a creature using the genome from the given gene slot in another agent.  You'll want to use @#GENE CROS@ or @#GENE LOAD@ to fill that slot in first.  The gene slot is cleared, as control of that genome is moved to the special slot 0 of the new creature, where it is expressed.  Sex is 1 for male, 2 for female or 0 for random.  The variant can also be 0 for a random value between 1 and 8.  See also @#NEWC@."),
};

// MesgSubTable, second words of the MESG command.
const OpSpec MesgSubTable[] = {
    OpSpec(0, "WRIT", "ai", "agent message_id", categoryAgents,
           "Send a message to another agent.  The message_id is from the table of @#Message Numbers@; remember that early @#Message Numbers@ differ slightly from @#Script Numbers@.  If used from an install script, then @#FROM@ for the message to @#NULL@ rather than @#OWNR@."),
    OpSpec(1, "WRT+", "aimmi", "agent message_id param_1 param_2 delay", categoryAgents,
           "Send a message with parameters to another agent.  Waits delay ticks before sending the message.  The message_id is from the table of @#Message Numbers@."),
};

// StimSubTable, second words of the STIM command.
const OpSpec StimSubTable[] = {
    OpSpec(0, "SHOU", "if", "stimulus strength", categoryRudedevav,
           "Shout a stimulus to all rudedevav who can hear @#OWNR@.  The strength is a multiplier for the stimulus.  Set to 1 for a default stimulation, 2 for a stronger stimulation and so on.  It is important you use this, rather than send several stims, as it affects learning.  Set strength to 0 to prevent learning altogether, and send a strength 1 chemical change.  See the table of @#Stimulus Numbers@."),
    OpSpec(1, "SIGN", "if", "stimulus strength", categoryRudedevav,
           "Send a stimulus to all rudedevav who can see @#OWNR@.  The strength is a multiplier for the stimulus, as for @#STIM SHOU@.  See the table of @#Stimulus Numbers@."),
    OpSpec(2, "TACT", "if", "stimulus strength", categoryRudedevav,
           "Send a stimulus to all rudedevav who are touching @#OWNR@.  The strength is a multiplier for the stimulus, as for @#STIM SHOU@.  See the table of @#Stimulus Numbers@."),
    OpSpec(3, "WRIT", "aif", "creature stimulus strength", categoryRudedevav,
           "Send stimulus to a specific creature.  Can be used from an install script, but the stimulus will be from @#NULL@, so the creature will react but not learn."),
};

// UrgeSubTable, second words of the URGE command.
const OpSpec UrgeSubTable[] = {
    OpSpec(0, "SHOU", "fif", "noun_stim verb_id verb_stim", categoryRudedevav,
           "Urge all rudedevav who can hear @#OWNR@ to perform the verb_id action on @#OWNR@.  Stimuli can range from -1 to 1, ranging from discourage to encourage."),
    OpSpec(1, "SIGN", "fif", "noun_stim verb_id verb_stim", categoryRudedevav,
           "Urge all rudedevav who can see @#TARG@ to perform the verb_id action on it.  Stimuli can range from -1 to 1, ranging from discourage to encourage; the script must have an @#OWNR@."),
    OpSpec(2, "TACT", "fif", "noun_stim verb_id verb_stim", categoryRudedevav,
           "Urge all rudedevav who are touching @#TARG@ to perform the verb_id action on it.  Stimuli can range from -1 to 1, ranging from discourage to encourage; the script must have an @#OWNR@."),
    OpSpec(3, "WRIT", "aifif", "creature noun_id noun_stim verb_id verb_stim", categoryRudedevav,
           "Urge a specific creature to perform a specific action on a specific noun.  A stimulus greater than 1 will <i>force</i> the Creature to perform an action, or to set its attention (mind control!).  Use an id -1 and stim greater than 1 to unforce it."),
};

// SwaySubTable, second words of the SWAY command.
const OpSpec SwaySubTable[] = {
    OpSpec(0, "SHOU", "ifififif", "drive adjust drive adjust drive adjust drive adjust", categoryRudedevav,
           "Stimulate all rudedevav that can hear @#OWNR@ to adjust four drives by the given amounts."),
    OpSpec(1, "SIGN", "ifififif", "drive adjust drive adjust drive adjust drive adjust", categoryRudedevav,
           "Stimulate all rudedevav that can see @#OWNR@ to adjust four drives by the given amounts."),
    OpSpec(2, "TACT", "ifififif", "drive adjust drive adjust drive adjust drive adjust", categoryRudedevav,
           "Stimulate all rudedevav that are touching @#OWNR@ to adjust four drives by the given amounts."),
    OpSpec(3, "WRIT", "aifififif", "creature drive adjust drive adjust drive adjust drive adjust", categoryRudedevav,
           "Stimulate a specific creature to adjust four drives by the given amounts."),
};

// OrdrSubTable, second words of the ORDR command.
const OpSpec OrdrSubTable[] = {
    OpSpec(0, "SHOU", "s", "speech", categoryRudedevav,
           "Sends a spoken command from the target to all rudedevav that can hear it.  They take it as an order to act."),
    OpSpec(1, "SIGN", "s", "speech", categoryRudedevav,
           "Sends a spoken command from the target to all rudedevav that can see it.  They take it as an order to act."),
    OpSpec(2, "TACT", "s", "speech", categoryRudedevav,
           "Sends a spoken command from the target to all rudedevav that are touching it.  They take it as an order to act."),
    OpSpec(3, "WRIT", "as", "creature speech", categoryRudedevav,
           "Sends a spoken command from the target to a specific creature, which takes it as an order to act."),
};

// GidsSubTable, second words of the GIDS command.
const OpSpec GidsSubTable[] = {
    OpSpec(0, "ROOT", "", "", categoryScripts,
           "Output the family numbers for which there are scripts in the scriptorium.  List is space delimited."),
    OpSpec(1, "FMLY", "i", "family", categoryScripts,
           "Output the genus numbers of the given family for which there are scripts in the scriptorium.  List is space delimited."),
    OpSpec(2, "GNUS", "ii", "family genus", categoryScripts,
           "Output the species numbers of the given family and genus for which there are scripts in the scriptorium.  List is space delimited."),
    OpSpec(3, "SPCS", "iii", "family genus species", categoryScripts,
           "Output the event numbers of the scripts of the given classifier in the scriptorium.  List is space delimited."),
};

// PrtCommandSubTable, second words of the PRT: command.
const OpSpec PrtCommandSubTable[] = {
    OpSpec(0, "INEW", "issiii", "id name description x y message_num", categoryPorts,
           "Create a new input port on target. You should number input port ids starting at 0.  The message_num is the message that will be sent to the agent when a signal comes in through the input port. _P1_ of that message will contain the data value of the signal. The position of the port, relative to the agent, is given by x, y."),
    OpSpec(1, "IZAP", "i", "id", categoryPorts,
           "Removes the input port with the given id from the target, breaking its connection."),
    OpSpec(2, "ONEW", "issii", "id name description x y", categoryPorts,
           "Create a new output port on target, as @#PRT: INEW@ makes an input port but without a message.  You should number output port ids starting at 0.  The position of the port, relative to the agent, is given by x, y."),
    OpSpec(3, "OZAP", "i", "id", categoryPorts,
           "Removes the output port with the given id from the target, breaking all its connections."),
    OpSpec(4, "JOIN", "aiai", "source_agent output_id dest_agent input_id", categoryPorts,
           "Connect an output port on the source agent to an input port on the destination. An input may only be connected to one output at at time, but an output may feed any number of inputs."),
    OpSpec(5, "SEND", "im", "id data", categoryPorts,
           "Sends a signal carrying the data value from the target's output port with the given id to every input port connected to it.  Each receiving agent gets the message of its input port, with the data in @#_P1_@.  A port that does not exist is a run error."),
    OpSpec(6, "BANG", "i", "bang_strength", categoryPorts,
           "Breaks connections randomly with other machines (as if the machine had been 'banged'. Use a bang_strength of 100 to disconnect all ports, 50 to disconnect about half etc."),
    OpSpec(7, "KRAK", "aii", "agent in_or_out port_index", categoryPorts,
           "Breaks a specific connection on a machine. If in_or_out is zero, it is an input port whose connection is broken, if it is an output port, then all inputs are disconnected."),
};

// PatSubTable, second words of the PAT: command.
const OpSpec PatSubTable[] = {
    OpSpec(0, "DULL", "isiddi", "part_id sprite_file first_image rel_x rel_y rel_plane", categoryCompounds,
           "Create a dull part for a compound agent.  A dull part does nothing except show an image from the given sprite file.  You should number part ids starting at 1, as part 0 is automatically made when the agent is made.  The dull part's position is relative to part 0, as is its plane.  Use @#PART@ to select it before you change @#POSE@ or @#ANIM@, or use various other commands."),
    OpSpec(1, "BUTT", "isiiddibii", "part_id sprite_file first_image image_count rel_x rel_y rel_plane anim_hover message_id option", categoryCompounds,
           "Create a button on a compound agent.  anim_hover is an animation, as in the @#ANIM@ command, to use when the mouse is over the button - when the mouse is moved off, it returns to any previous animation that was going.  message_id is sent when the button is clicked.  option is 0 for the mouse to hit anywhere in the bounding box, 1 to hit only non-transparent pixels.<br>@#_P1_@ of the message is set to the part number of the buttons allowing you to overload your messages by button group and then switch on input value in the script."),
    OpSpec(2, "TEXT", "isiddiis", "part_id sprite_file first_image rel_x rel_y rel_plane message_id font_sprite", categoryCompounds,
           "Create a text entry part for a compound agent, its text drawn with the font sprite and its position and plane relative to part 0.  message_id is sent when tab or return is pressed in it.  Use @#FCUS@ to give it the keyboard focus and @#PTXT@ to read or set its text."),
    OpSpec(3, "FIXD", "isiddis", "part_id sprite_file first_image rel_x rel_y rel_plane font_sprite", categoryCompounds,
           "Create a fixed text part for a compound agent, which shows text drawn with the font sprite.  Set its text with @#PTXT@ and its layout with @#FRMT@.  Position and plane are relative to part 0."),
    OpSpec(4, "CMRA", "isiddiiiii", "part_id overlay_sprite baseimage relx rely relplane viewWidth viewHeight cameraWidth cameraHeight", categoryCompounds,
           "Create a camera part for a compound agent: a remote camera whose view of the world, of the given camera size, is shown in an area of the given view size, under the overlay image.  Position and plane are relative to part 0.  Use @#SCAM@ to direct it."),
    OpSpec(5, "GRPH", "isiddii", "part_id overlay_sprite baseimage relx rely relplane numValues", categoryCompounds,
           "Create a graph part for a compound agent, which plots numValues values for each of its lines over the overlay image.  Add lines with @#GRPL@ and values with @#GRPV@.  Position and plane are relative to part 0."),
    OpSpec(6, "KILL", "i", "part_id", categoryCompounds,
           "Destroys the given part of the target compound agent.  Part 0 can never be destroyed."),
};

// DbgSubTable, second words of the DBG: command.
const OpSpec DbgSubTable[] = {
    OpSpec(0, "PAWS", "", "", categoryDebug,
           "This pauses everything in the game. No game driven ticks will occur until a @#DBG: PLAY@ command is issued, so this command is only useful for debugging.  Use @#PAUS@ for pausing of specific agents, which you can use to implement a pause button."),
    OpSpec(1, "PLAY", "", "", categoryDebug,
           "Undoes @#DBG: PAWS@: game driven ticks run again, and single-stepping with @#DBG: TACK@ ends."),
    OpSpec(2, "TOCK", "", "", categoryDebug,
           "Forces one tick to run, even while the game is paused with @#DBG: PAWS@, to step through the world."),
    OpSpec(3, "FLSH", "", "", categoryDebug,
           "Flushes the input buffers, discarding pending key and mouse events."),
    OpSpec(4, "POLL", "", "", categoryDebug,
           "Moves the text written by @#DBG: OUTV@ and @#DBG: OUTS@ to the debug log from there to the output stream."),
    OpSpec(5, "OUTV", "d", "value", categoryDebug,
           "Writes a number to the debug log.  @#DBG: POLL@ reads the log."),
    OpSpec(6, "OUTS", "s", "value", categoryDebug,
           "Writes a string to the debug log.  @#DBG: POLL@ reads the log."),
    OpSpec(7, "PROF", "", "", categoryDebug,
           "Writes agent profiling data to the output stream, in comma-separated form: for each classifier, how much time its agents took to update and run their scripts, measured from start-up or from the last @#DBG: CPRO@."),
    OpSpec(8, "CPRO", "", "", categoryDebug,
           "Clears the agent profiling data, so that @#DBG: PROF@ measures from now."),
    OpSpec(9, "HTML", "i", "sort_order", categoryDebug,
           "Sends SKIV documentation to the output stream.  Sort order is 0 for alphabetical, 1 for categorical."),
    OpSpec(10, "ASRT", "c", "condition", categoryDebug,
           "Shows a run-time error if the condition is false; does nothing when it is true.  Use it to check what your scripts take for granted."),
    OpSpec(11, "WTIK", "i", "new_world_tick", categoryDebug,
           "Sets the world tick, the number of ticks the world has run, to the given value.  See @#WTIK@."),
    OpSpec(12, "TACK", "a", "follow", categoryDebug,
           "Pauses the game when the given agent next executes a single line of SKIV code.  This pause is mid-tick, and awaits incoming requests, or the pause key.  Either another DBG: TACK or a @#DBG: PLAY@ command will make the engine carry on.  Any other incoming requests will be processed as normal.  However, the virtual machine of the tacking agent is effectively in mid-processing, so some SKIV commands may cause unpredictable results, and even crash the engine.  In particular, you shouldn't @#KILL@ the tacking agent.  You can see which agent is being tracked with @#TACK@."),
};

// BrnSubTable, second words of the BRN: command.
const OpSpec BrnSubTable[] = {
    OpSpec(0, "SETN", "iiif", "lobe_number neuron_number state_number new_value", categoryBrain,
           "Sets one state value of a neuron in a lobe of the target creature's brain."),
    OpSpec(1, "SETD", "iiif", "tract_number dendrite_number weight_number new_value", categoryBrain,
           "Sets one weight of a dendrite in a tract of the target creature's brain."),
    OpSpec(2, "SETL", "iif", "lobe_number line_number new_value", categoryBrain,
           "Sets one float value of the SV-rule of a lobe of the target creature's brain."),
    OpSpec(3, "SETT", "iif", "tract_number line_number new_value", categoryBrain,
           "Sets one float value of the SV-rule of a tract of the target creature's brain."),
    OpSpec(4, "DMPB", "", "", categoryBrain,
           "Writes the sizes of the binary dumps of the target creature's lobes and tracts to the output stream, as binary data."),
    OpSpec(5, "DMPL", "i", "lobe_number", categoryBrain,
           "Writes a lobe of the target creature's brain to the output stream, as binary data."),
    OpSpec(6, "DMPT", "i", "tract_number", categoryBrain,
           "Writes a tract of the target creature's brain to the output stream, as binary data."),
    OpSpec(7, "DMPN", "ii", "lobe_number neuron_number", categoryBrain,
           "Writes a neuron of a lobe of the target creature's brain to the output stream, as binary data."),
    OpSpec(8, "DMPD", "ii", "tract_number dendrite_number", categoryBrain,
           "Writes a dendrite of a tract of the target creature's brain to the output stream, as binary data."),
};

// PrayCommandSubTable, second words of the PRAY command.
const OpSpec PrayCommandSubTable[] = {
    OpSpec(0, "REFR", "", "", categoryResources,
           "This command rescans the resource directories for new or changed files, and updates the manager's list of chunks.  It implies a @#PRAY GARB@."),
    OpSpec(1, "GARB", "i", "force", categoryResources,
           "This command clears the manager's cached resource data. Execute this after a lot of resource accesses (E.g. installing an agent) to clean up the memory used during the process. If you don't do this, excess memory can be held for a while, If the parameter is zero (the most usual) then the manager will only forget resources which are not in use at the moment. If force is non-zero, then the manager will forget all the previously loaded resources. As the resources currently in use go out of scope, they are automatically garbage collected."),
};

// PrayIntegerRVSubTable, second words of the PRAY integer function.
const OpSpec PrayIntegerRVSubTable[] = {
    OpSpec(0, "COUN", "s", "resource_type", categoryResources,
           "Returns the number of chunks of the given resource type that the resource files hold."),
    OpSpec(1, "AGTI", "ssi", "resource_name integer_tag default_value", categoryResources,
           "Returns the value of an integer tag of the named chunk, or default_value if the chunk has no such tag; a name that no chunk has is a run error.  Compare @#PRAY AGTS@, which reads string tags."),
    OpSpec(2, "DEPS", "si", "resource_name do_install", categoryResources,
           "This performs a scan of the specified resource, and checks out the dependency data. The primary use for this would be in the preparation for injection of agents. If you pass zero in the do_install parameter, then the dependencies are only checked. If do_install is non-zero, then they are installed also. The return values are as follows:<br>0 = Success<br>-1 = Agent Type not found<br>-2 = Dependency Count not found<br>-3 to -(2 + count) is the dependency string missing<br>-(3+count) to -(2+2*count) is the dependency type missing<br>2*count to 3*count is the category ID for that dependency being invalid<br>1 to count is the dependency failing"),
    OpSpec(3, "FILE", "sii", "resource_name resource_type do_install", categoryResources,
           "Installs one file from a chunk into its game directory, resource_type naming the kind of file.  If do_install is 0 the command only checks that it could install it.  Returns 0 for success and 1 for an error."),
    OpSpec(4, "TEST", "s", "resource_name", categoryResources,
           "This checks for the existence of a chunk, returning zero if it is not found, and a value from 1-3 indicating the cost to load if it is.<br>Return values are currently defined as:<br>0 - Chunk not available at this time<br>1 - Chunk Available, Cached and ready for use<br>2 - Chunk available, on disk uncompressed and fine for loading<br>3 - Chunk available, on disk compressed and ready for loading. <p>Thus the return value could be thought of as the cost of loading, where 1 is no cost, and 3 is high cost."),
    OpSpec(5, "INJT", "siv", "resource_name do_install report_var", categoryResources,
           "This command injects an agent. The agent must be in the chunk named. If do_install is zero, the command simply checks for the presence of the required scripts and dependencies. If non-zero, it attempts to inject the agent. The report var is a string variable, and is set to the name of the offending script if the injection/check fails. <br>Return is 0 for success, -1 for \"Script not found\" and if injecting, -2 for \"Injection failed\". <br>Return value -3 indicates that a dependency evaluation failed, and in this case, the report var is the return code from @#PRAY DEPS@"),
    OpSpec(6, "SIZE", "s", "resource_name", categoryResources,
           "Returns the size, in bytes, of the named chunk's data once uncompressed.  A name that no chunk has is a run error."),
    OpSpec(7, "EXPO", "s", "chunk_name", categoryResources,
           "This function exports the target creature. If the creature is exported successfully then it has been removed from the world. Returns value is one of the following:<br>0 for success<br>1 if the creature, or if pregnant any of its offspring, are already on disk in some form.<p>The chunk name should be used to find the creature again to import it.  In Ombrelian 3, most exported rudedevav have a chunk name EXPC, and the starter family uses SFAM."),
    OpSpec(8, "IMPO", "sii", "moniker actually_do_it keep_file", categoryResources,
           "This function imports the creature with the requested moniker. Returns one of the following codes:<br>0 - success<br>1 - couldn't reconcile histories so creature was cloned<br>2 - moniker not found in PRAY system<br>3 - related genome files could not be loaded<p>Set actually_do_it to 1 to try and perform the import, or 0 to perform a query giving just the return value.  You can use the query to test if the creature is available, and if the creature would have to be cloned upon importing, and warn the user.  The new creature is @#TARG@etted after import.  If you set keep file to 1, then the exported file won't be deleted (moved to the porch)."),
    OpSpec(9, "MAKE", "isisv", "which_journal_spot journal_name which_pray_spot pray_name report_destination", categoryResources,
           "Builds a resource file from a source file in a journal directory.  The full description of the builder's source language lies outside this documentation.  which_journal_spot is 0 for the world's journal directory and 1 for the main journal directory; which_pray_spot is 0 for the resource files folder and 1 for the exported rudedevav folder.  The result is zero for success and non-zero otherwise; the report variable receives the builder's output."),
};

// PrayStringRVSubTable, second words of the PRAY string function.
const OpSpec PrayStringRVSubTable[] = {
    OpSpec(0, "PREV", "ss", "resource_type last_known", categoryResources,
           "Returns the name of the chunk of the given type before last_known, going backwards through the chunks of that type and wrapping round from the first to the last.  If last_known is not a chunk of that type, the last one is returned; with no chunks of that type, an empty string.  Compare @#PRAY NEXT@."),
    OpSpec(1, "NEXT", "ss", "resource_type last_known", categoryResources,
           "Returns the name of the chunk of the given type after last_known, going forwards through the chunks of that type and wrapping round from the last to the first.  If last_known is not a chunk of that type, the first one is returned; with no chunks of that type, an empty string.  Compare @#PRAY PREV@."),
    OpSpec(2, "AGTS", "sss", "resource_name string_tag default_value", categoryResources,
           "Returns the value of a string tag of the named chunk, or default_value if the chunk has no such tag; a name that no chunk has is a run error.  Compare @#PRAY AGTI@, which reads integer tags."),
};

// GeneSubTable, second words of the GENE command.
const OpSpec GeneSubTable[] = {
    OpSpec(0, "CROS", "aiaiaiiiii", "child_agent child_slot mum_agent mum_slot dad_agent dad_slot mum_chance_of_mutation mum_degree_of_mutation dad_chance_of_mutation dad_degree_of_mutation.", categoryGenetics,
           "Crosses two genomes with mutation, and fills in a child geneme slot.  Mutation variables may be in the range of 0 to 255."),
    OpSpec(1, "MOVE", "aiai", "dest_agent dest_slot source_agent source_slot", categoryGenetics,
           "Moves a genome from one gene slot to another, clearing the source slot.  Slots below 1 are a run error, so a creature's own genome in slot 0 cannot be moved."),
    OpSpec(2, "KILL", "ai", "agent slot", categoryGenetics,
           "Clears a gene slot of the given agent, handing its genome file to the world's list of files no longer needed.  Slots below 1 are a run error."),
    OpSpec(3, "LOAD", "ais", "agent slot gene_file", categoryGenetics,
           "Loads an engineered gene file into a slot.  Slot 0 is a special slot used only for rudedevav, and contains the moniker they express.  Only the @#NEW: CREA@ command fills it in.  Other slot numbers are used in pregnant rudedevav, in eggs, or to temporarily store a genome before expressing it with @#NEW: CREA@.  You can use them as general purpose genome stores.<p>The gene file can have any name, and is loaded from the main genetics file.  A new moniker is generated, and a copy of the gene file put in the world directory. You can use * and ? wildcards in the name, and a random matching file will be used.<p>You can also load monikered files from the world genetics directory with this command.  If so, the file is copied and a new moniker generated.  Wildcards are matched first in the main genetics directory, and only if none match is the world genetics directory searched."),
    OpSpec(4, "CLON", "aiai", "dest_agent dest_slot source_agent source_slot", categoryGenetics,
           "Clones a genome from the source slot into the destination slot.  The copy gets a new moniker, and the genetics file is copied under it."),
};

// FileSubTable, second words of the FILE command.
const OpSpec FileSubTable[] = {
    OpSpec(0, "OOPE", "isi", "directory filename append", categoryFiles,
           "Sets the file for the output stream of the current virtual machine - there is a virtual machine for each agent, so this is much the same as setting it for @#OWNR@.  Use @#OUTV@ and @#OUTS@ or various other commands to send text data to the stream.  The filename should include any file extension.<p>You should use @#FILE OCLO@ to close the file, although this happens automatically if you set a new file, if the virtual machine is destroyed, or if the engine exits.<p>Directory is 0 for the current world's journal directory, or 1 for the main journal directory.  Set append to 1 to add to the end of the file, or 0 to replace any existing file."),
    OpSpec(1, "OCLO", "", "", categoryFiles,
           "Closes the output file set with @#FILE OOPE@ and detaches it from the output stream."),
    OpSpec(2, "OFLU", "", "", categoryFiles,
           "Flushes the output stream, writing what is buffered to the file.  Without an output stream it is a run error."),
    OpSpec(3, "IOPE", "is", "directory filename", categoryFiles,
           "Sets the file for the input stream of the current virtual machine.  Directory is 0 for the current world's journal directory, or 1 for the main journal directory.  Use @#INOK@, @#INNL@, @#INNI@ and @#INNF@ to read from it."),
    OpSpec(4, "ICLO", "", "", categoryFiles,
           "Closes the input file set with @#FILE IOPE@ and detaches it from the input stream."),
    OpSpec(5, "JDEL", "is", "directory filename", categoryFiles,
           "Deletes the file in a journal directory at once.  Directory is 0 for the current world's journal directory, or 1 for the main journal directory."),
    OpSpec(6, "GLOB", "is", "directory filespec", categoryFiles,
           "This globs a journal directory (0 for world one, 1 for main one) for the filespec provided. As all this can do is list files, it does not worry about where you look relative to the journal directory in question. Use this with care. <p>Having globbed a directory, the listing is available on the input stream as a number, followed by the names of each file. To read - ise @#INOK@, @#INNI@ and @#INNL@. Once you have finished, remember to do a @#FILE ICLO@ to remove the glob output from the VM."),
};

// HistCommandSubTable, second words of the HIST command.
const OpSpec HistCommandSubTable[] = {
    OpSpec(0, "EVNT", "siss", "moniker event_type related_moniker_1 related_moniker_2", categoryHistory,
           "Triggers a life event of the given type.  Some events are triggered automatically by the engine, some events need triggering from SKIV, others are custom events that you can use for your own purposes.  See @#HIST TYPE@ for details of the event numbers.  All new events made call the @#Life Event@ script."),
    OpSpec(1, "UTXT", "sis", "moniker event_no new_value", categoryHistory,
           "Sets the user text of a life event of the moniker.  Read it with @#HIST UTXT@."),
    OpSpec(2, "NAME", "ss", "moniker new_name", categoryHistory,
           "Renames the creature with the given moniker."),
    OpSpec(3, "WIPE", "s", "moniker", categoryHistory,
           "Purges the history of the given moniker.  This only works when no gene slot refers to the genome, and the creature is fully dead or exported."),
    OpSpec(4, "FOTO", "sis", "moniker event_no new_value", categoryHistory,
           "Sets the photograph file name of a life event of the moniker; use an empty string to clear it.  An old photograph that is still in use is a run error."),
};

// HistIntegerRVSubTable, second words of the HIST integer function.
const OpSpec HistIntegerRVSubTable[] = {
    OpSpec(0, "COUN", "s", "moniker", categoryHistory,
           "Returns the number of life events of the given moniker, or 0 if it has no history."),
    OpSpec(1, "TYPE", "si", "moniker event_no", categoryHistory,
           "For the given life event, returns its type.<p>All histories begin with one of the following four events.  You can read the associated monikers with @#HIST MON1@ and @#HIST MON2@.<br>0 Conceived - a natural start to life, associated monikers are the mother's and father's<br>1 Spliced - created using @#GENE CROS@ to crossover the two associated monikers<br>2 Engineered - from a human made genome with @#GENE LOAD@, the first associated moniker is blank, and the second is the filename<br>14 Cloned - such as when importing a creature that already exists in the world and reallocating the new moniker, when @#TWIN@ing or @#GENE CLON@ing; associated moniker is who we were cloned from<p>The following events happen during a creature's life:<br>3  Born - triggered by the @#BORN@ command, associated monikers are the parents.<br>4 Aged - reached the next life stage, either naturally from the ageing loci or with @#AGES@<br>5 Exported - emmigrated to another world<br>6 Imported - immigrated back again<br>7 Died - triggered naturally with the death trigger locus, or by the @#DEAD@ command<br>8 Became pregnant - the first associated moniker is the child, and the second the father<br>9 Impregnated - first associated moniker is the child, second the mother<br>10 Child born - first moniker is the child, second the other parent<br>15 Clone source - someone was cloned from you, first moniker is whom<p>These events aren't triggered by the engine, but reserved for SKIV to use with these numbers:<br>11 Laid by mother<br>12 Laid an egg<br>13 Photographed<p>Other numbers can also be used for custom life events.  Start with numbers 100 and above, as events below that are reserved for the engine.  You send your own events using @#HIST EVNT@."),
    OpSpec(2, "WTIK", "si", "moniker event_no", categoryHistory,
           "Returns the world tick at which the life event happened."),
    OpSpec(3, "TAGE", "si", "moniker event_no", categoryHistory,
           "Returns the age in ticks of the creature when the life event happened, or -1 if the creature was not in the world, was not yet born or was fully dead then."),
    OpSpec(4, "RTIM", "si", "moniker event_no", categoryHistory,
           "Returns the real time at which the life event happened, in seconds since midnight, 1 January 1970 UTC.  @#RTIF@ formats it."),
    OpSpec(5, "CAGE", "si", "moniker event_no", categoryHistory,
           "Returns the life stage of the creature when the life event happened, or -1 if it had none then."),
    OpSpec(6, "GEND", "s", "moniker", categoryHistory,
           "Returns the sex that the creature with the given moniker has or had.  1 for male, 2 for female.  If the creature hasn't been born yet, returns -1."),
    OpSpec(7, "GNUS", "s", "moniker", categoryHistory,
           "Returns the genus of the moniker.  This is 1 for Quib, 2 for Wulmoth, 3 for Brask by convention."),
    OpSpec(8, "VARI", "s", "moniker", categoryHistory,
           "Returns the variant of the creature with the given moniker, or -1 if it has not been born yet."),
    OpSpec(9, "FIND", "sii", "moniker event_type from_index", categoryHistory,
           "Searches for a life event of a certain @#HIST TYPE@ for the given moniker.  The search begins at the life event <b>after</b> the from index.  Specify -1 to find the first event.  Returns the event number, or -1 if there is no matching event."),
    OpSpec(10, "FINR", "sii", "moniker event_type from_index", categoryHistory,
           "Searches backwards for a life event of a certain @#HIST TYPE@ for the given moniker, as @#HIST FIND@ searches forwards, beginning at the life event <b>before</b> the from index.  Specify -1 to find the last event.  Returns the event number, or -1 if there is no matching event."),
    OpSpec(11, "SEAN", "i", "world_tick", categoryTime,
           "Returns the season of the given world tick: 0 spring, 1 summer, 2 autumn, 3 winter.  See @#SEAN@."),
    OpSpec(12, "TIME", "i", "world_tick", categoryTime,
           "Returns the time of day of the given world tick: 0 dawn, 1 morning, 2 afternoon, 3 evening, 4 night.  See @#TIME@."),
    OpSpec(13, "YEAR", "i", "world_tick", categoryTime,
           "Returns the number of game years that had passed at the given world tick.  See @#YEAR@."),
    OpSpec(14, "DATE", "i", "world_tick", categoryTime,
           "Returns the day within the season of the given world tick.  See @#DATE@."),
    OpSpec(15, "MUTE", "s", "moniker", categoryHistory,
           "Returns the number of point mutations the genome of the moniker underwent when it was made."),
    OpSpec(16, "CROS", "s", "moniker", categoryHistory,
           "Returns the number of crossover points in the genome of the moniker when it was made from its parents."),
};

// HistStringRVSubTable, second words of the HIST string function.
const OpSpec HistStringRVSubTable[] = {
    OpSpec(0, "MON1", "si", "moniker event_no", categoryHistory,
           "Returns the first moniker associated with the life event.  See @#HIST TYPE@ for what it is for each kind of event."),
    OpSpec(1, "MON2", "si", "moniker event_no", categoryHistory,
           "Returns the second moniker associated with the life event.  See @#HIST TYPE@ for what it is for each kind of event."),
    OpSpec(2, "UTXT", "si", "moniker event_no", categoryHistory,
           "Returns the user text of the life event.  Set it with the command @#HIST UTXT@."),
    OpSpec(3, "WNAM", "si", "moniker event_no", categoryHistory,
           "Returns the name of the world in which the life event happened."),
    OpSpec(4, "WUID", "si", "moniker event_no", categoryHistory,
           "Returns the unique identifier of the world in which the life event happened."),
    OpSpec(5, "NAME", "s", "moniker", categoryHistory,
           "Returns the name of the creature with the given moniker."),
    OpSpec(6, "NEXT", "s", "moniker", categoryHistory,
           "Returns the next moniker which has a history, or an empty string if we're at the end already.  If the specified moniker is an empty string or doesn't have a history, then the first moniker with a history entry is returned, or an empty string if there isn't one."),
    OpSpec(7, "PREV", "s", "moniker", categoryHistory,
           "Returns the previous moniker which has a history, or an empty string if we're at the start already.  If the specified moniker is an empty string or doesn't have a history, then the last moniker with a history entry is returned, or an empty string if there isn't one."),
    OpSpec(8, "FOTO", "si", "moniker event_no", categoryHistory,
           "Returns the photograph file name of the life event, or an empty string if it has none."),
};

// PrtIntegerRVSubTable, second words of the PRT: integer function.
const OpSpec PrtIntegerRVSubTable[] = {
    OpSpec(0, "ITOT", "", "", categoryPorts,
           "Returns the number of input ports of the target.  This assumes the ports are numbered sequentially from 0."),
    OpSpec(1, "OTOT", "", "", categoryPorts,
           "Returns the number of output ports of the target.  This assumes the ports are numbered sequentially from 0."),
    OpSpec(2, "FROM", "i", "inputport", categoryPorts,
           "Returns the index of the output port that feeds the given input port of the target.  A negative value says why there is none: -1 no such input port, -2 not connected, -3 the feeding agent is gone, -4 its output port was not found."),
};

// PrtStringRVSubTable, second words of the PRT: string function.
const OpSpec PrtStringRVSubTable[] = {
    OpSpec(0, "NAME", "aii", "agent in_or_out port_index", categoryPorts,
           "Returns the name of the indexed port (input port if in_or_out is zero, output port if non-zero) on the specified agent. Returns \"\" in error."),
};

// PrtAgentRVSubTable, second words of the PRT: agent function.
const OpSpec PrtAgentRVSubTable[] = {
    OpSpec(0, "FRMA", "i", "inputport", categoryPorts,
           "Returns the agent whose output port feeds the given input port of the target, or @#NULL@ when the port does not exist or is not connected."),
};
// clang-format on
