// The account panel: a modal overlay of its own with the sign-in forms (e-mail code, password, set
// password, providers, the trusted device key) or, when signed in, the account, the optional cloud sync and
// sign-out / deletion. Account and sync commands go straight to the channel (not through the page's
// serial queue), so a slow network never holds an edit behind it. Every text goes in as text.
import { el, clear } from "./dom.js";
import { trapKeys, registerEscapeLayer } from "./keyboard.js";
import { toast } from "./notices.js";

let invokeImpl = null;
async function send(name, args) {
  if (!invokeImpl) invokeImpl = (await import("./invoke.js")).invoke;
  return invokeImpl(name, args || {});
}
export function useAccountChannel(fn) {
  invokeImpl = fn;
}

const MODES = {
  otp: { tab: "Email Code", submit: "Sign In / Register", hint: "Enter the 6-digit email verification code for instant sign-in & registration." },
  pwd: { tab: "Password", submit: "Sign In with Password", hint: "Sign in directly with your email address and password." },
  reg: { tab: "Set Password", submit: "Verify Code & Set Password", hint: "Verify your email with a 6-digit code and set your account password in one step." },
};
const EMAIL = /^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,24}$/;

let overlay = null;
let opener = null;
let untrap = null;
let account = { signedIn: false, account: "", sessionError: "", storeError: "", deviceBound: false };
let onChange = () => {};
let registered = false;

export function accountLabel() {
  return account.signedIn ? "Account" : "Sign In / Register";
}

export function isSignedIn() {
  return !!account.signedIn;
}

// Reads the session once the page is up (never before: the keyring may be slow or locked); a stored session
// then schedules a sync.
export async function loadAccount(changed) {
  if (changed) onChange = changed;
  try {
    account = await send("account.status");
  } catch {
    return false;
  }
  onChange();
  return account.signedIn;
}

export function accountOpen() {
  return !!overlay;
}

export function closeAccount() {
  if (!overlay) return;
  if (untrap) untrap();
  overlay.remove();
  overlay = null;
  document.documentElement.classList.remove("account-open");
  if (opener && opener.focus) opener.focus();
}

export async function openAccount(changed) {
  if (changed) onChange = changed;
  if (!registered) {
    registered = true;
    registerEscapeLayer(2, accountOpen, closeAccount);
  }
  opener = document.activeElement;
  overlay = el("div", { class: "account-overlay", role: "presentation", onclick: (ev) => ev.target === overlay && closeAccount() });
  const box = el("div", { class: "account-box", role: "dialog", "aria-modal": "true", "aria-label": "Account" });
  overlay.append(box);
  document.body.append(overlay);
  document.documentElement.classList.add("account-open");
  untrap = trapKeys(box);
  box.append(el("p", { class: "account-msg", text: "Loading…" }));
  try {
    account = await send("account.status");
  } catch (e) {
    account = { signedIn: false, account: "", storeError: String(e.message || e) };
  }
  if (overlay) render(box, { mode: "otp" });
  onChange();
}

function header(box, title, subtitle) {
  box.append(
    el("div", { class: "account-head" },
      el("span", { class: "account-brand", text: "Plyforge OS" }),
      el("button", { type: "button", class: "account-close", "aria-label": "Close", text: "×", onclick: closeAccount })),
    el("h2", { class: "account-title", text: title }),
    subtitle ? el("p", { class: "account-sub", text: subtitle }) : null,
  );
}

function render(box, view) {
  clear(box);
  if (account.signedIn) signedInView(box);
  else signedOutView(box, view.mode);
}

function signedOutView(box, mode) {
  header(box, "Sign In / Register", "Sign in to Plyforge OS with Email Code, Password, Google, or Apple.");
  const m = MODES[mode];
  const tabs = el("div", { class: "account-tabs", role: "tablist" },
    Object.entries(MODES).map(([key, v]) => el("button", {
      type: "button", role: "tab", class: "account-tab" + (key === mode ? " active" : ""),
      "aria-selected": key === mode ? "true" : "false", text: v.tab,
      onclick: () => render(box, { mode: key }),
    })));
  const email = el("input", { type: "email", maxlength: 80, id: "account-email", value: account.account || "", autocomplete: "email" });
  const code = el("input", { type: "text", inputmode: "numeric", maxlength: 6, placeholder: "6-digit code", id: "account-code" });
  const sendBtn = el("button", { type: "button", class: "account-send", text: "Send Code" });
  const password = el("input", { type: "password", maxlength: 64, placeholder: "Password (min 6 characters)", id: "account-password" });
  const ref = el("input", { type: "text", maxlength: 16, placeholder: "Optional partner code", id: "account-ref" });
  const submit = el("button", { type: "button", class: "account-submit primary", text: m.submit });
  const msg = el("p", { class: "account-msg", role: "status", text: account.storeError || account.sessionError || "" });
  const say = (text, isError = false) => {
    msg.textContent = text;
    msg.classList.toggle("error", isError);
  };
  let busy = false;
  const signIn = async () => {
    if (busy) return;
    busy = true;
    if (mode === "otp") code.disabled = true;
    say("Verifying and signing in…");
    try {
      const r = await send("account.signIn", { mode, email: email.value, code: code.value, password: password.value, ref: ref.value });
      finish(box, r, say);
    } catch (e) {
      say(String(e.message || e), true);
    } finally {
      busy = false;
      code.disabled = false;
      if (mode === "otp" && overlay && !account.signedIn) {
        code.select();
        code.focus();
      }
    }
  };
  code.addEventListener("input", () => {
    code.value = code.value.replace(/\D/g, "").slice(0, 6);
    if (mode === "otp" && code.value.length === 6) signIn();
  });
  sendBtn.addEventListener("click", async () => {
    if (sendBtn.disabled) return;
    if (!EMAIL.test(email.value.trim())) return say("Please enter a valid email address", true);
    sendBtn.disabled = true;
    say("Sending verification code…");
    try {
      const r = await send("account.sendCode", { email: email.value });
      if (!r.ok) {
        sendBtn.disabled = false;
        return say(r.message, true);
      }
      say(r.message);
      code.focus();
      let left = 60;
      sendBtn.textContent = `${left}s`;
      const timer = setInterval(() => {
        left -= 1;
        if (left <= 0) {
          clearInterval(timer);
          sendBtn.disabled = false;
          sendBtn.textContent = "Send Code";
        } else sendBtn.textContent = `${left}s`;
      }, 1000);
    } catch (e) {
      sendBtn.disabled = false;
      say(String(e.message || e), true);
    }
  });
  submit.addEventListener("click", signIn);
  const provider = (name) => async () => {
    say(`Signing in with ${name === "google" ? "Google" : "Apple"}…`);
    try {
      finish(box, await send("account.provider", { provider: name, email: email.value, ref: ref.value }), say);
    } catch (e) {
      say(String(e.message || e), true);
    }
  };
  const step = (n, label, ...controls) => el("label", { class: "account-step" }, el("span", { class: "account-step-n", text: n }), el("span", { text: label }), ...controls);
  box.append(
    tabs,
    step(1, "Email Address", email),
    mode !== "pwd" ? step(2, "Verification Code (6-Digit OTP)", el("span", { class: "account-code-row" }, code, sendBtn)) : null,
    mode !== "otp" ? step(mode === "reg" ? 3 : 2, mode === "reg" ? "Set / Reset Password (min 6 chars)" : "Password", password) : null,
    step("", "Referral Code (Optional)", ref),
    el("div", { class: "account-actions" }, submit,
      el("button", { type: "button", class: "account-google", text: "Google", onclick: provider("google") }),
      el("button", { type: "button", class: "account-apple", text: "Apple", onclick: provider("apple") })),
    msg,
    el("p", { class: "account-hint", text: m.hint }),
  );
  if (account.deviceBound) {
    const deviceBtn = el("button", { type: "button", class: "account-device", text: "One-Tap Trusted Device Sign-In" });
    deviceBtn.addEventListener("click", async () => {
      if (deviceBtn.disabled) return;
      deviceBtn.disabled = true;
      say("Signing in with trusted device key…");
      try {
        finish(box, await send("account.deviceSignIn", { email: email.value }), say);
      } catch (e) {
        say(String(e.message || e), true);
      } finally {
        deviceBtn.disabled = false;
      }
    });
    box.append(el("div", { class: "account-device-box" }, el("strong", { text: "Trusted Device Key Bound" }), deviceBtn,
      el("p", { text: "Sign in without a code using this device's hardware key." })));
  }
  email.focus();
}

function finish(box, r, say) {
  if (!r.ok) return say(r.message, true);
  account = r;
  onChange();
  if (!overlay) return;
  render(box, {});
  const msg = box.querySelector(".account-msg");
  if (msg) msg.textContent = "Signed in";
  send("sync.run", {}).catch(() => {});
}

function signedInView(box) {
  header(box, "Account", "");
  const status = el("p", { class: "account-sync-status", role: "status", text: "Reading local settings…" });
  const toggle = el("button", { type: "button", class: "account-sync-toggle", disabled: true, text: "Turn on cloud sync" });
  const now = el("button", { type: "button", class: "account-sync-now", hidden: true, text: "Sync Now" });
  const paint = (on) => {
    toggle.disabled = false;
    toggle.textContent = on ? "Turn off cloud sync" : "Turn on cloud sync";
    now.hidden = !on;
    status.textContent = on ? "On: project logs and templates are synced encrypted" : "Off by default: all project data stays on this device";
  };
  const runSync = async () => {
    status.textContent = "Syncing...";
    try {
      const r = await send("sync.run", { show: true });
      if (r.queued) return;
      status.textContent = r.status;
      if (r.notice) toast(r.notice);
      if (r.error) toast(r.error, true);
      onChange(true);
    } catch (e) {
      status.textContent = "Not synced yet. Will retry automatically when back online";
      toast(String(e.message || e), true);
    }
  };
  toggle.addEventListener("click", async () => {
    toggle.disabled = true;
    try {
      const on = toggle.textContent === "Turn on cloud sync";
      const r = await send("settings.sync", { enabled: on });
      paint(r.enabled);
      if (r.enabled) await runSync();
    } catch {
      status.textContent = "Sync settings were not completed; try again. Local data is not affected";
    } finally {
      toggle.disabled = false;
    }
  });
  now.addEventListener("click", runSync);
  const signOut = el("button", { type: "button", class: "account-signout", text: "Sign out" });
  signOut.addEventListener("click", async () => {
    try {
      account = await send("account.signOut");
    } catch (e) {
      toast(String(e.message || e), true);
    }
    onChange();
    closeAccount();
  });
  const del = el("button", { type: "button", class: "account-delete danger", text: "Delete account" });
  del.addEventListener("click", () => deleteView(box));
  box.append(
    el("div", { class: "account-current" }, el("span", { text: "Current account" }), el("strong", { class: "account-id", text: account.account })),
    el("details", { class: "account-sync", open: true }, el("summary", { text: "Optional cloud sync" }), toggle, now, status,
      el("p", { class: "account-note", text: "Off by default. When on, only project records and templates sync; conflicts are kept as copies and never silently overwritten." })),
    signOut,
    del,
    el("p", { class: "account-note", text: "Deleting your account cannot be undone: cloud sync data is erased" }),
  );
  send("settings.sync", {}).then((r) => paint(r.enabled), () => {
    status.textContent = "Unable to read local sync settings right now; try again. Project data will not be deleted";
    toggle.disabled = false;
    toggle.textContent = "Retry loading settings";
    toggle.onclick = () => render(box, {});
  });
  signOut.focus();
}

function deleteView(box) {
  clear(box);
  header(box, "Delete Account", "");
  const input = el("input", { type: "text", placeholder: "DELETE", id: "account-delete-confirm", "aria-label": 'Type "DELETE" to confirm account deletion' });
  const confirm = el("button", { type: "button", class: "account-delete-confirm danger", disabled: true, text: "Confirm Deletion" });
  const msg = el("p", { class: "account-msg", role: "status" });
  const ok = () => ["DELETE", "I confirm account deletion"].includes(input.value.trim());
  input.addEventListener("input", () => (confirm.disabled = !ok()));
  confirm.addEventListener("click", async () => {
    if (!ok()) return;
    confirm.disabled = true;
    confirm.textContent = "Deleting…";
    try {
      const r = await send("account.delete", { confirm: input.value.trim() });
      if (r.ok) {
        account = r;
        onChange();
        closeAccount();
        toast("Account deleted");
        return;
      }
      msg.textContent = r.message || "Deletion failed. Please check your connection.";
    } catch (e) {
      msg.textContent = String(e.message || e) || "Deletion failed. Please check your connection.";
    }
    confirm.disabled = false;
    confirm.textContent = "Confirm Deletion";
  });
  box.append(
    el("div", { class: "eyebrow", text: "IRREVERSIBLE" }),
    el("h3", { text: "Delete Current Account" }),
    el("p", { text: `${account.account} will be permanently deleted and cannot be recovered.` }),
    el("ul", {}, el("li", { text: "Cloud-synced project records and templates will be erased;" }),
      el("li", { text: "Local records on this device remain intact (export backups first if needed);" })),
    el("label", { class: "account-step" }, el("span", { text: 'Type "DELETE" to confirm account deletion' }), input),
    el("div", { class: "account-actions" },
      el("button", { type: "button", class: "account-cancel", text: "Cancel", onclick: () => render(box, {}) }), confirm),
    msg,
  );
  input.focus();
}
