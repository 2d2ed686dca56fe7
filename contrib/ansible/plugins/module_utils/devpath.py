# What the procssdt.boot modules share: running devpath with --json on the managed machine, its
# boot listing, and a devpath change plan as Ansible's result and diff.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json

EFIVARS = "/sys/firmware/efi/efivars"

# The options every module takes.
COMMON_ARGUMENTS = dict(
    dir=dict(type="path", default=EFIVARS),
    devpath=dict(type="path", default=None),
)


class Devpath(object):
    """devpath on the managed machine, over the variable folder of the module's dir."""

    def __init__(self, module):
        self.module = module
        self.dir = module.params["dir"]
        self.program = module.params["devpath"] or module.get_bin_path("devpath", required=True)

    def run(self, arguments, refuse=True):
        """devpath ARGUMENTS --json: its JSON document, or the module fails with devpath's message."""
        command = [self.program] + arguments + ["--json"]
        rc, out, err = self.module.run_command(command)
        try:
            document = json.loads(out) if out.strip() else {}
        except ValueError:
            document = {}
        if rc != 0 and refuse:
            error = document.get("error") if isinstance(document, dict) else None
            message = error.get("message") if isinstance(error, dict) else None
            self.module.fail_json(
                msg="%s: %s" % (" ".join(command), message or err.strip() or "exit status %d" % rc),
                rc=rc, stderr=err, devpath=document)
        return document

    def listing(self):
        """devpath boot: the entries, BootOrder, DriverOrder and BootNext of the folder."""
        return self.run(["boot", "--dir", self.dir])

    def canonical(self, text):
        """The canonical text of a device path text in any dialect devpath reads."""
        return self.run(["check", text])["canonical"]

    def change(self, arguments):
        """A change command, as a dry run in check mode: its plan and result."""
        if self.module.check_mode:
            arguments = arguments + ["--dry-run"]
        return self.run(arguments + ["--dir", self.dir])


def number_text(number):
    return "%04X" % number


def entry_summary(entry):
    """An entry as devpath's plan summarises a Boot#### write: "* label<TAB>path"."""
    paths = [path.get("text") or path.get("hex", "") for path in entry.get("paths", [])]
    return "%s %s\t%s" % ("*" if entry.get("active") else " ", entry.get("description"),
                          "\t".join(paths))


def variable_summaries(listing):
    """The folder's boot variables as "NAME: summary" texts, by variable name."""
    summaries = {}
    for entry in listing.get("entries", []):
        summaries[entry["name"]] = entry_summary(entry)
    for name, key in (("BootOrder", "bootOrder"), ("DriverOrder", "driverOrder")):
        order = listing.get(key)
        if order and order.get("numbers") is not None:
            summaries[name] = ",".join(number_text(n) for n in order["numbers"])
    next_entry = listing.get("bootNext")
    if next_entry and next_entry.get("value") is not None:
        summaries["BootNext"] = number_text(next_entry["value"])
    return summaries


def plan_diff(listing, documents):
    """Ansible's diff of the variables that devpath's plans write or delete."""
    before, after = [], []
    current = variable_summaries(listing)
    for document in documents:
        for step in document.get("plan", []):
            name = step["variable"]
            if name in current:
                before.append("%s: %s\n" % (name, current[name]))
            if step["action"] == "write":
                after.append("%s: %s\n" % (name, step.get("summary", step.get("hex"))))
                current[name] = step.get("summary")
            else:
                current.pop(name, None)
    return dict(before="".join(before), after="".join(after))


def finish(module, listing, documents, **result):
    """Exits with changed when a plan has a step, the plans and their diff."""
    documents = [d for d in documents if d]
    changed = any(d.get("plan") for d in documents)
    module.exit_json(changed=changed, plans=[d.get("plan", []) for d in documents],
                     diff=plan_diff(listing, documents), **result)
