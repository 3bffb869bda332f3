'use strict';

// The phone's page: search, the queue of products without a picture, and a product's page. Every reply comes
// from this machine's Quelmora; a reply of 401 or 403 means this phone is no longer paired.

const formToken = document.querySelector('meta[name="quelmora-token"]').content;
const element = (id) => document.getElementById(id);

function notice(text) {
  element('aviso').textContent = text;
}

class NotPaired extends Error {}

async function ask(address, options = {}) {
  const reply = await fetch(address, Object.assign({ credentials: 'same-origin' }, options));
  if (reply.status === 401 || reply.status === 403) throw new NotPaired();
  return reply;
}

async function askJson(address) {
  const reply = await ask(address);
  const body = await reply.json();
  return { found: reply.ok, status: reply.status, body };
}

function endPairing() {
  notice('Este celular não está mais pareado. Escaneie de novo o código QR mostrado no computador.');
  element('busca').hidden = true;
  element('produto').hidden = true;
  element('sair').hidden = true;
}

function failed(error) {
  if (error instanceof NotPaired) endPairing();
  else notice('Sem resposta do computador. Confira a rede e tente de novo.');
}

function noPicture(className) {
  const placeholder = document.createElement('span');
  placeholder.className = className;
  placeholder.textContent = 'sem imagem';
  return placeholder;
}

function picture(code, size, className) {
  const image = document.createElement('img');
  image.className = className;
  image.alt = 'Imagem do produto ' + code;
  image.loading = 'lazy';
  image.src = '/foto/' + code + '/' + size;
  image.addEventListener('error', () => image.replaceWith(noPicture(className === 'miniatura' ? 'miniatura' : 'sem')));
  return image;
}

function resultItem(product) {
  const item = document.createElement('li');
  const button = document.createElement('button');
  button.type = 'button';
  button.appendChild(picture(product.codigo, 'mini', 'miniatura'));
  const text = document.createElement('span');
  text.className = 'texto';
  const description = document.createElement('strong');
  description.textContent = product.descricao;
  const detail = document.createElement('span');
  detail.className = 'detalhe';
  detail.textContent = 'Código ' + product.codigo + (product.referencia ? ' · Ref. ' + product.referencia : '');
  text.append(description, detail);
  button.appendChild(text);
  button.addEventListener('click', () => openProduct(product.codigo));
  item.appendChild(button);
  return item;
}

async function search(text) {
  notice('Buscando...');
  try {
    const { found, body } = await askJson('/api/busca?texto=' + encodeURIComponent(text));
    if (!found) return notice(body.erro);
    element('resultados').replaceChildren(...body.map(resultItem));
    notice(body.length === 0 ? 'Nenhum produto encontrado.' : '');
  } catch (error) {
    failed(error);
  }
}

function showSearch() {
  element('produto').hidden = true;
  element('busca').hidden = false;
}

async function showProduct(code) {
  try {
    const { found, body } = await askJson('/api/produto/' + code);
    if (!found) {
      showSearch();
      return notice(body.erro);
    }
    element('descricao').textContent = body.descricao;
    element('codigo').textContent = body.codigo;
    element('referencia').textContent = body.referencia || '—';
    element('codigoDeBarras').textContent = body.codigoDeBarras || '—';
    element('imagem').replaceChildren(picture(body.codigo, 'tela', 'foto'));
    element('proximoDoProduto').dataset.codigo = body.codigo;
    document.dispatchEvent(new CustomEvent('produtoMostrado', { detail: body.codigo }));
    element('busca').hidden = true;
    element('produto').hidden = false;
    notice('');
    window.scrollTo(0, 0);
  } catch (error) {
    failed(error);
  }
}

function openProduct(code) {
  if (location.hash === '#produto/' + code) showProduct(code);
  else location.hash = 'produto/' + code;
}

async function nextWithoutPicture(after) {
  try {
    const { found, body } = await askJson('/api/proximo-sem-imagem' + (after ? '/' + after : ''));
    if (!found) return notice(body.erro);
    openProduct(body.codigo);
  } catch (error) {
    failed(error);
  }
}

function followAddress() {
  const shown = /^#produto\/(\d{1,9})$/.exec(location.hash);
  if (shown) showProduct(shown[1]);
  else showSearch();
}

async function leave() {
  try {
    await ask('/api/sair', { method: 'POST', headers: { 'X-Quelmora-Token': formToken } });
  } catch (error) {
    // The phone is not paired either way.
  }
  endPairing();
}

element('formBusca').addEventListener('submit', (event) => {
  event.preventDefault();
  element('texto').blur();
  search(element('texto').value);
});
element('proximoDoInicio').addEventListener('click', () => nextWithoutPicture(null));
element('proximoDoProduto').addEventListener('click', (event) => nextWithoutPicture(event.target.dataset.codigo));
element('voltar').addEventListener('click', () => { location.hash = ''; });
element('sair').addEventListener('click', leave);
window.addEventListener('hashchange', followAddress);
followAddress();
