#!/usr/bin/python
# procssdt.boot.boot_entry: a UEFI boot entry of a label and a device path, present or absent.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
module: boot_entry
short_description: A UEFI boot entry of a label and a device path, present or absent
description:
  - Keeps a Boot#### (or Driver####) entry of the firmware by its label (description), through
    devpath boot create, set and delete with --json on the managed machine.
  - Present, an entry of the label whose path is another is given the path (devpath boot set);
    without one, an entry is created at the front of BootOrder (devpath boot create).
  - Absent, every entry of the label (and of the path, when given) is deleted, and every
    mention of it in BootOrder and BootNext.
  - Check mode runs devpath with --dry-run; the diff names each variable written or deleted.
options:
  label: {description: The entry's description., type: str, required: true}
  path:
    description:
      - The device path text, in any dialect devpath reads (canonical, efibootmgr, legacy,
        shell); compared by its canonical text. Required for present.
    type: str
  state: {description: Present or absent., type: str, choices: [present, absent], default: present}
  active: {description: Whether the entry is active; left as it is when not given., type: bool}
  driver: {description: A Driver#### entry instead., type: bool, default: false}
  dir: {description: The efivarfs folder., type: path, default: /sys/firmware/efi/efivars}
  devpath: {description: The devpath program; the one on the PATH by default., type: path}
author: the procssdt authors
"""

EXAMPLES = r"""
- procssdt.boot.boot_entry:
    label: Debian
    path: 'HD(1,GPT,3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E,0x800,0x100000)/\EFI\debian\shimx64.efi'
- procssdt.boot.boot_entry: {label: PXE, state: absent}
"""

RETURN = r"""
number: {description: The entry's number (hexadecimal) when present., type: str, returned: state is present}
numbers: {description: The numbers deleted., type: list, returned: state is absent}
plans: {description: devpath's plans, one a command, each a list of steps., type: list, returned: always}
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.procssdt.boot.plugins.module_utils.devpath import (
    COMMON_ARGUMENTS, Devpath, finish, number_text)


def main():
    # The options' table goes first, by position.
    module = AnsibleModule(
        dict(
            label=dict(type="str", required=True),
            path=dict(type="str"),
            state=dict(type="str", choices=["present", "absent"], default="present"),
            active=dict(type="bool"),
            driver=dict(type="bool", default=False),
            **COMMON_ARGUMENTS),
        required_if=[("state", "present", ["path"])],
        supports_check_mode=True)
    params = module.params
    devpath = Devpath(module)
    listing = devpath.listing()
    kind = "Driver" if params["driver"] else "Boot"
    driver = ["--driver"] if params["driver"] else []
    wanted = devpath.canonical(params["path"]) if params["path"] else None

    def texts(entry):
        return [path.get("text") for path in entry.get("paths", [])]

    labelled = [e for e in listing.get("entries", [])
                if e.get("kind") == kind and e.get("description") == params["label"]]

    if params["state"] == "absent":
        doomed = [e for e in labelled if wanted is None or texts(e) == [wanted]]
        documents = [devpath.change(["boot", "delete", number_text(e["number"])] + driver)
                     for e in doomed]
        finish(module, listing, documents, numbers=[number_text(e["number"]) for e in doomed])

    # Present: the entry of the label and path, else the first of the label, else a new one.
    same = [e for e in labelled if texts(e) == [wanted]]
    entry = (same or labelled or [None])[0]
    activity = []
    if params["active"] is not None and (entry is None or entry.get("active") != params["active"]):
        activity = ["--active"] if params["active"] else ["--inactive"]
    if entry is None:
        arguments = ["boot", "create", "--label", params["label"], "--path", wanted] + driver
        if params["active"] is False:
            arguments.append("--inactive")
        document = devpath.change(arguments)
        finish(module, listing, [document], number=document["result"]["number"])
    arguments = []
    if texts(entry) != [wanted]:
        arguments += ["--path", wanted]
    arguments += activity
    number = number_text(entry["number"])
    documents = [devpath.change(["boot", "set", number] + arguments + driver)] if arguments else []
    finish(module, listing, documents, number=number)


if __name__ == "__main__":
    main()
